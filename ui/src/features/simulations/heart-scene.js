// The heart viewer's scene without a renderer: lights, floor, procedural heart, vessels, blood
// particles, the view state (glass, layers, wireframe, explode, slice, electrical, highlight), picking
// and the beat animation (heart-beat.js). Needs three.js but no WebGL, so all of it runs in Node tests.
import {
  AdditiveBlending, AmbientLight, BufferAttribute, BufferGeometry, CircleGeometry, Color, DirectionalLight, DoubleSide, Fog, Group,
  Line, LineBasicMaterial, Mesh, MeshStandardMaterial, Points, PointsMaterial, Scene, Vector3,
} from 'three';
import { findStructure } from './heart-anatomy.js';
import { animateBeat, maxPointsPerPath } from './heart-beat.js';
import { buildVessels } from './heart-vessels.js';
import { prepareOutsideModel } from './outside-model.js';
import { buildProceduralHeart } from './procedural-heart.js';
import { materialsOf, meshesUnder } from './scene-meshes.js';
import { glassLook, initialViewState, layerOf, layerOn, mergeViewState, structureIdOf } from './viewer-rules.js';

const explodeOffsets = { ra: [0.35, 0.2, 0.15], la: [-0.35, 0.2, 0.15], rv: [0.4, -0.15, 0.2], lv: [-0.4, -0.2, 0.2], apex: [0, -0.35, 0] };
const glassLayers = new Set(['chambers', 'muscles', 'septa']);

function visibleChain(object) {
  for (let o = object; o; o = o.parent) if (!o.visible) return false;
  return true;
}

/**
 * The cheap look of the performance preset: physically based materials lose transmission and clear coat,
 * and double-sided materials are drawn in one pass instead of two.
 */
export function flattenMaterials(root) {
  root.traverse((o) => {
    if (!o.isMesh) return;
    for (const m of materialsOf(o)) {
      if (m.side === DoubleSide) m.forceSinglePass = true;
      if (!m.isMeshPhysicalMaterial) continue;
      m.transmission = 0;
      m.clearcoat = 0;
      m.thickness = 0;
      m.opacity = Math.min(m.opacity, 0.92);
    }
  });
}

function buildLights(scene, preset) {
  const ambient = new AmbientLight(0x98a8b8, 0.28);
  const key = new DirectionalLight(0xfff2e8, 1.4);
  key.position.set(4, 8, 6);
  key.castShadow = preset.shadows;
  key.shadow.mapSize.set(preset.shadowMapSize, preset.shadowMapSize);
  const fill = new DirectionalLight(0xa8c0e0, 0.42);
  fill.position.set(-5, 2, 3);
  const rim = new DirectionalLight(0xd0e0f0, 0.4);
  rim.position.set(0, 3, -6);
  const under = new DirectionalLight(0x8a9aaa, 0.22);
  under.position.set(0, -4, 2);
  scene.add(ambient, key, fill, rim, under);
  return { ambient, key, fill, rim, under };
}

function buildParticles(scene, colors) {
  const group = new Group();
  group.name = 'blood_particles';
  const clouds = colors.map((color) => {
    const geometry = new BufferGeometry();
    geometry.setAttribute('position', new BufferAttribute(new Float32Array(maxPointsPerPath * 3), 3));
    const colorArray = new Float32Array(maxPointsPerPath * 3);
    const c = new Color(color);
    for (let k = 0; k < maxPointsPerPath; k++) c.toArray(colorArray, k * 3);
    geometry.setAttribute('color', new BufferAttribute(colorArray, 3));
    const points = new Points(geometry, new PointsMaterial({
      size: 0.12, transparent: true, depthWrite: false, blending: AdditiveBlending, vertexColors: true, sizeAttenuation: true,
    }));
    points.frustumCulled = false;
    group.add(points);
    return { points, color: new Color(color) };
  });
  scene.add(group);
  return { group, clouds };
}

/**
 * Builds the whole scene. options: document (label elements), random (lung beds), preset (a quality preset).
 */
export function buildHeartScene({ document, random, preset }) {
  const scene = new Scene();
  scene.fog = new Fog(0x050810, 9, 28);
  const lights = buildLights(scene, preset);
  const floor = new Mesh(new CircleGeometry(7, preset.floorSegments), new MeshStandardMaterial({ color: 0x121820, roughness: 0.85, metalness: 0.15 }));
  floor.rotation.x = -Math.PI / 2;
  floor.position.y = -2.4;
  floor.receiveShadow = true;
  scene.add(floor);

  const labelGroup = new Group();
  const lineGroup = new Group();
  scene.add(labelGroup, lineGroup);
  const { anatomy, pick } = buildProceduralHeart(scene, labelGroup, lineGroup, { document, random });
  scene.add(anatomy);
  const flow = buildVessels(scene, pick.structureMap);
  pick.arrows = flow.arrows;
  const particles = buildParticles(scene, flow.colors);

  const measureLine = new Line(new BufferGeometry().setFromPoints([new Vector3(), new Vector3()]),
    new LineBasicMaterial({ color: 0x7bffff, transparent: true, opacity: 0.85 }));
  measureLine.visible = false;
  scene.add(measureLine);

  return new HeartScene({ scene, lights, floor, anatomy, pick, flow, particles, measureLine });
}

export class HeartScene {
  constructor(parts) {
    Object.assign(this, parts);
    this.heart = this.anatomy.userData.heart;
    this.view = initialViewState();
    this.model = null;
    this.modelMeshes = [];
    this.flat = false;
    this.builtOpacity = new WeakMap();
    this.baseEmissive = new WeakMap();
    this.savedOpacity = new Map();
    this.glowSaved = new Map();
    for (const mesh of this.styledMeshes()) for (const m of materialsOf(mesh)) this.builtOpacity.set(m, m.opacity);
  }

  /** Meshes the view state restyles: the anatomy (with any outside model) and the vessel tubes. */
  styledMeshes() {
    return [...meshesUnder(this.anatomy), ...this.flow.tubes];
  }

  getViewerState() {
    return { ...this.view, layers: { ...this.view.layers } };
  }

  setViewerState(patch) {
    this.view = mergeViewState(this.view, patch);
    this.applyViewState();
  }

  setQualityLook(preset) {
    if (preset.id === 'performance') {
      this.flat = true;
      flattenMaterials(this.anatomy);
      for (const tube of this.flow.tubes) flattenMaterials(tube);
    } else {
      this.flat = false;
    }
  }

  applyViewState() {
    const glassTargets = this.applyGlass();
    this.applyLayers();
    this.applyWireframe();
    this.applyExplode();
    this.applyClipping();
    this.applyElectrical(glassTargets);
    this.applyHighlight(glassTargets);
  }

  applyGlass() {
    const { opacity, transmission } = glassLook(this.view.transparency, this.view.xray);
    const targets = new Set();
    for (const mesh of meshesUnder(this.anatomy)) {
      const own = mesh.userData.layer;
      if (own && !glassLayers.has(own)) continue;
      for (const m of materialsOf(mesh)) {
        if (!m.isMeshPhysicalMaterial) continue;
        m.opacity = opacity;
        // The performance preset keeps transmission off: it costs a second render of the scene every frame.
        if (!this.flat) m.transmission = transmission;
        m.transparent = true;
        targets.add(m);
      }
    }
    return targets;
  }

  applyLayers() {
    const { layers } = this.view;
    for (const [id, object] of this.pick.structureMap) {
      if (id === 'heart') continue;
      const structure = findStructure(id);
      if (structure?.geometry === 'modeled') object.visible = layerOn(layers, structure.layer);
    }
    for (const tube of this.flow.tubes) if (tube.userData.layer) tube.visible = layerOn(layers, tube.userData.layer);
    this.flow.arrows.visible = layerOn(layers, 'blood');
    this.particles.group.visible = layerOn(layers, 'blood');
    this.pick.conductionPulse.visible = layerOn(layers, 'conduction');
    if (this.model) {
      this.pick.coronaryGroup.visible = false;
      for (const part of this.pick.conductionParts) part.visible = false;
      for (const mesh of this.modelMeshes) mesh.visible = layerOn(layers, mesh.userData.layer);
    }
    for (const label of this.pick.labels) {
      const shown = layerOn(layers, 'labels') && layerOn(layers, label.layer);
      label.object.visible = shown;
      label.line.visible = shown;
    }
  }

  applyWireframe() {
    for (const mesh of this.styledMeshes()) for (const m of materialsOf(mesh)) m.wireframe = this.view.wireframe;
  }

  applyExplode() {
    for (const [id, offset] of Object.entries(explodeOffsets)) {
      const object = this.pick.structureMap.get(id);
      if (!object) continue;
      if (!this.pick.basePositions.has(id)) this.pick.basePositions.set(id, object.position.clone());
      object.position.copy(this.pick.basePositions.get(id));
      if (this.view.exploded) object.position.add(new Vector3(...offset));
    }
  }

  applyClipping() {
    const planes = this.view.clipping ? [this.pick.clipPlane] : null;
    for (const mesh of this.styledMeshes()) for (const m of materialsOf(mesh)) m.clippingPlanes = planes;
  }

  applyElectrical(glassTargets) {
    if (this.view.electricalMode) {
      for (const mesh of this.styledMeshes()) {
        if (layerOf(mesh) === 'conduction') continue;
        for (const m of materialsOf(mesh)) {
          if (!this.savedOpacity.has(m)) this.savedOpacity.set(m, m.opacity);
          m.opacity = 0.08;
          m.transparent = true;
        }
      }
      return;
    }
    // Glass materials already have this pass's opacity; the others get back what they had.
    for (const [m, opacity] of this.savedOpacity) if (!glassTargets.has(m)) m.opacity = opacity;
    this.savedOpacity.clear();
  }

  applyHighlight(glassTargets) {
    const selected = this.view.selectedId;
    for (const mesh of this.styledMeshes()) {
      const matches = !selected || this.belongsTo(mesh, selected);
      for (const m of materialsOf(mesh)) {
        const base = glassTargets.has(m) || this.savedOpacity.has(m) ? m.opacity : this.builtOpacity.get(m) ?? m.opacity;
        if (!this.baseEmissive.has(m)) this.baseEmissive.set(m, m.emissiveIntensity ?? 0);
        const emissive = this.baseEmissive.get(m);
        if (!selected) {
          m.opacity = base;
          if (m.emissiveIntensity !== undefined) m.emissiveIntensity = emissive;
          continue;
        }
        m.transparent = true;
        m.opacity = matches ? Math.max(0.82, base) : 0.1;
        if (m.emissiveIntensity !== undefined) m.emissiveIntensity = matches ? emissive + 0.35 : 0.02;
      }
    }
  }

  /** Whether a mesh is part of the structure: it or one of its ancestors carries that id. */
  belongsTo(mesh, id) {
    if ((mesh.userData.structureId ?? mesh.name) === id) return true;
    for (let o = mesh.parent; o; o = o.parent) if (o.userData.structureId === id) return true;
    return false;
  }

  /**
   * The first hit that can be seen: the object and all its ancestors visible and, with the slice on,
   * the point on the kept side of the slice plane. `hits` are a raycaster's intersections, nearest first.
   */
  firstVisibleHit(hits) {
    for (const hit of hits) {
      if (!visibleChain(hit.object)) continue;
      if (this.view.clipping && this.pick.clipPlane.distanceToPoint(hit.point) < 0) continue;
      return hit;
    }
    return null;
  }

  /** Where the camera looks when focusing a structure: its object's world position, else its label's anchor. */
  structurePoint(id) {
    const object = this.pick.structureMap.get(id) ?? this.modelMeshes.find((m) => m.userData.structureId === id);
    if (object) return object.getWorldPosition(new Vector3());
    const label = this.pick.labels.find((l) => l.id === id);
    return label ? label.anchor.clone() : null;
  }

  /** Replaces the procedural bulk, coronaries and conduction system by a loaded model scene. */
  attachModel(root, preset) {
    this.modelMeshes = prepareOutsideModel(root, { shadows: preset.shadows });
    this.heart.userData.proceduralBulk.visible = false;
    this.pick.coronaryGroup.visible = false;
    this.pick.coronarySuppressed = true;
    for (const part of this.pick.conductionParts) part.visible = false;
    this.heart.add(root);
    if (preset.id === 'performance') flattenMaterials(root);
    for (const mesh of meshesUnder(root)) for (const m of materialsOf(mesh)) this.builtOpacity.set(m, m.opacity);
    this.anatomy.userData.modelShell = root;
    this.model = root;
    this.applyViewState();
  }

  /** One animation step from the model's results (`hr` is the displayed rate, 1 when it is 0); see heart-beat.js. */
  update(telemetry, hr, phase, crisis, options) {
    animateBeat(this, telemetry, hr, phase, crisis, options);
  }

  /** Frees every geometry, material and texture of the scene. */
  dispose() {
    this.scene.traverse((o) => {
      o.geometry?.dispose?.();
      if (!o.material) return;
      for (const m of materialsOf(o)) {
        for (const value of Object.values(m)) if (value?.isTexture) value.dispose();
        m.dispose();
      }
    });
    this.scene.clear();
  }
}

export { structureIdOf };
