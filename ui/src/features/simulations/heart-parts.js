// The pieces every anatomy builder shares: the glass and vessel materials, structure tags, tubes
// along a curve, valves with moving leaflets, and clickable labels with their guide lines. Needs
// three.js but no WebGL; labels are made through an injectable element factory so the builders
// also run in Node.
import {
  BufferGeometry, CatmullRomCurve3, Color, DoubleSide, Group, Line, LineBasicMaterial, Mesh, MeshPhysicalMaterial,
  SphereGeometry, TorusGeometry, TubeGeometry, Vector3,
} from 'three';
import { CSS2DObject } from 'three/addons/renderers/CSS2DRenderer.js';

export const v3 = ([x, y, z]) => new Vector3(x, y, z);

export function glassMaterial(color, roughness = 0.42) {
  return new MeshPhysicalMaterial({
    color, roughness, metalness: 0.02, transmission: 0.58, thickness: 0.7, ior: 1.36, transparent: true, opacity: 0.62,
    side: DoubleSide, emissive: 0x1a0508, emissiveIntensity: 0.05, clearcoat: 0.4, clearcoatRoughness: 0.4,
  });
}

export function vesselMaterial(color, opacity = 0.78) {
  return new MeshPhysicalMaterial({
    color, roughness: 0.28, metalness: 0.05, opacity, transparent: true, transmission: 0.12, thickness: 0.25,
    emissive: new Color(color), emissiveIntensity: 0.06,
  });
}

/** Marks an object as (part of) a structure: user data `structureId` and `layer`, and the id as its name. */
export function tagStructure(object, id, layer) {
  object.userData.structureId = id;
  object.userData.layer = layer;
  object.name = id;
  return object;
}

export function shadowed(mesh) {
  mesh.castShadow = true;
  mesh.receiveShadow = true;
  return mesh;
}

/** A tube along a Catmull-Rom curve (tension 0.4) through the points; the mesh keeps its curve. */
export function tubeAlong(points, radius, material) {
  const curve = new CatmullRomCurve3(points.map(v3), false, 'catmullrom', 0.4);
  const mesh = shadowed(new Mesh(new TubeGeometry(curve, 128, radius, 12, false), material));
  mesh.userData.curve = curve;
  return mesh;
}

export function lungGeometry() {
  return new SphereGeometry(1, 36, 28).scale(1.15, 1.55, 0.72);
}

/** A clickable 2D label element for a structure, made with the given document-like factory. */
export function structureLabel(text, color = '#c4a484', id, doc = globalThis.document) {
  const element = doc.createElement('div');
  element.className = 'sim3d-label medical clickable';
  element.setAttribute('data-structure-id', id);
  element.style.pointerEvents = 'auto';
  element.style.cursor = 'pointer';
  element.style.setProperty('--accent', color);
  const dot = doc.createElement('span');
  dot.className = 'sim3d-label-dot';
  const label = doc.createElement('span');
  label.className = 'sim3d-label-text';
  label.textContent = text;
  element.appendChild(dot);
  element.appendChild(label);
  return new CSS2DObject(element);
}

export function guideLine(group, from, to, color) {
  const geometry = new BufferGeometry().setFromPoints([from, to]);
  const line = new Line(geometry, new LineBasicMaterial({ color, transparent: true, opacity: 0.4 }));
  group.add(line);
  return line;
}

/** Opens a valve's leaflets by v (clamped to 0..1; non-finite counts as 0). */
export function setValveOpening(valve, v) {
  const t = Number.isFinite(v) ? Math.min(1, Math.max(0, v)) : 0;
  for (const leaflet of valve.leaflets) {
    leaflet.rotation.x = -t * valve.maxAngle;
    leaflet.material.emissiveIntensity = 0.06 + 0.14 * t;
  }
}

export function buildValve(name, id, leafletCount, radius, openInSystole, material) {
  const group = new Group();
  group.name = name;
  tagStructure(group, id, 'valves');
  const ring = shadowed(new Mesh(new TorusGeometry(radius, radius * 0.18, 10, 28), material.clone()));
  ring.name = `${name} annulus`;
  group.add(ring);
  const w = radius * 1.55 / Math.max(1.2, leafletCount * 0.55);
  const h = radius * 0.95;
  const shape = new SphereGeometry(1, 14, 10, 0, Math.PI, 0, 0.55 * Math.PI);
  const leaflets = [];
  for (let k = 0; k < leafletCount; k++) {
    const pivot = new Group();
    pivot.rotation.z = k / leafletCount * Math.PI * 2;
    const leafletMaterial = material.clone();
    Object.assign(leafletMaterial, { side: DoubleSide, transparent: true, opacity: 0.92, roughness: 0.35 });
    leafletMaterial.color.set(0xf0e080);
    leafletMaterial.emissive.set(0x3a3010);
    leafletMaterial.emissiveIntensity = 0.1;
    const leaflet = shadowed(new Mesh(shape, leafletMaterial));
    leaflet.scale.set(w * 0.55, h * 0.72, 0.028);
    leaflet.position.set(0, radius * 0.08, 0);
    pivot.add(leaflet);
    group.add(pivot);
    leaflets.push(leaflet);
  }
  return { group, leaflets, openInSystole, maxAngle: openInSystole ? 1.15 : 1.05, frozenOpen: 0, structureId: id };
}
