// The heart viewer's scene without a renderer: lights, floor, procedural heart, vessels, blood
// particles, the view state (glass, layers, wireframe, explode, slice, electrical, highlight), picking
// and the beat animation. Needs three.js but no WebGL, so all of it runs in Node tests.
import {
  AdditiveBlending, AmbientLight, BufferAttribute, BufferGeometry, CircleGeometry, Color, DirectionalLight, DoubleSide, Fog, Group,
  Line, LineBasicMaterial, Mesh, MeshStandardMaterial, Points, PointsMaterial, Scene, Vector3,
} from 'three';
import { findStructure } from './heart-anatomy.js';
import { prepareOutsideModel } from './outside-model.js';
import { buildProceduralHeart, buildVessels, setValveOpening } from './procedural-heart.js';
import {
  beat, glassLook, heartScale, initialViewState, labelScale, layerOf, layerOn, mergeViewState, particleCount,
  particleFraction, particleSpeed, pulseFraction, structureIdOf, valveOpening,
} from './viewer-rules.js';

const maxPointsPerPath = 28;
const explodeOffsets = { ra: [0.35, 0.2, 0.15], la: [-0.35, 0.2, 0.15], rv: [0.4, -0.15, 0.2], lv: [-0.4, -0.2, 0.2], apex: [0, -0.35, 0] };
const glassLayers = new Set(['chambers', 'muscles', 'septa']);
const parked = new Vector3(0, -999, 0);
const deoxygenated = new Color(0x4080d0);
const oxygenated = new Color(0xff4455);
const arrestedTissue = new Color(0x3a181c);
const atriumTissue = new Color(0xb45868);
const ventricleTissue = new Color(0x8a2838);
const ischaemicGlow = new Color(0xff2200);

const materialsOf = (mesh) => (Array.isArray(mesh.material) ? mesh.material : [mesh.material]);

function meshesUnder(...roots) {
  const meshes = [];
  for (const root of roots) root?.traverse((o) => { if (o.isMesh) meshes.push(o); });
  return meshes;
}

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

  heartAttackGlow(experiment, nowMs) {
    const targets = this.model
      ? meshesUnder(this.model).filter((m) => /coronary|aorta/.test(m.name))
      : meshesUnder(this.pick.coronaryGroup);
    if (experiment === 'heart_attack') {
      (this.model ?? this.pick.coronaryGroup).visible = true;
      const intensity = 0.55 + Math.sin(nowMs * 0.01) * 0.35;
      for (const mesh of targets) {
        for (const m of materialsOf(mesh)) {
          if (!m.emissive) continue;
          if (!this.glowSaved.has(m)) this.glowSaved.set(m, [m.emissive.clone(), m.emissiveIntensity]);
          m.emissive.copy(ischaemicGlow);
          m.emissiveIntensity = intensity;
        }
      }
    } else if (this.glowSaved.size) {
      // The ischaemic glow ends with the heart attack, so a reset heart does not stay red.
      for (const [m, [color, intensity]] of this.glowSaved) {
        m.emissive.copy(color);
        m.emissiveIntensity = intensity;
      }
      this.glowSaved.clear();
      this.applyLayers();
    }
  }

  /** One animation step from the model's results (`hr` is the displayed rate, 1 when it is 0). */
  update(telemetry, hr, phase, crisis, { nowMs, maxParticles, cameraDistance }) {
    const arrested = crisis?.arrested === true;
    const experiment = crisis?.experiment ?? 'normal';
    this.heartAttackGlow(experiment, nowMs);
    if (this.view.pausedViz) return;
    const { s, p, O } = beat(phase, arrested, telemetry.cardiacOutput);

    this.heart.scale.setScalar(heartScale(arrested, p, telemetry.pulsePressure, hr));
    this.animateChambers(arrested, p, O);
    for (const valve of this.heart.userData.valveAssemblies) {
      if (!arrested) valve.frozenOpen = valveOpening(valve.openInSystole, s);
      setValveOpening(valve, valve.frozenOpen);
    }
    for (const lung of this.anatomy.userData.lungs) lung.material.emissiveIntensity = arrested ? 0.01 : (0.08 + p * 0.15 * O) / 2;
    for (const bed of this.anatomy.userData.lungBeds) {
      bed.material.emissiveIntensity = arrested ? 0.03 : 0.12 + p * 0.35;
      bed.scale.setScalar(arrested ? 0.7 : 0.85 + p * 0.35);
    }
    this.animatePulse(arrested, experiment === 'arrhythmia' ? phase * 1.7 : phase);
    this.animateParticles(telemetry, hr, phase, arrested, s, maxParticles);
    const scale = String(labelScale(cameraDistance));
    for (const label of this.pick.labels) {
      // CSS `scale` composes with the label layer's own transform instead of being overwritten by it.
      if (label.object.element.style.scale !== scale) label.object.element.style.scale = scale;
    }
  }

  animateChambers(arrested, p, O) {
    if (!arrested && (this.view.xray || this.view.selectedId)) return;
    this.heart.userData.pulseTargets.forEach((mesh, i) => {
      const m = mesh.material;
      if (arrested) {
        m.color.copy(arrestedTissue);
        m.emissiveIntensity = 0.02;
      } else {
        m.color.copy(i < 2 ? atriumTissue : ventricleTissue);
        m.emissiveIntensity = 0.05 + p * 0.1 * O;
      }
    });
  }

  animatePulse(arrested, phase) {
    const pulse = this.pick.conductionPulse;
    pulse.visible = !arrested && layerOn(this.view.layers, 'conduction');
    if (!pulse.visible) return;
    pulse.position.copy(this.pick.conductionCurve.getPointAt(pulseFraction(phase)));
    pulse.material.emissiveIntensity = 0.85 + Math.sin(2 * phase) * 0.4;
  }

  animateParticles(telemetry, hr, phase, arrested, s, maxParticles) {
    const bloodOn = layerOn(this.view.layers, 'blood');
    const n = particleCount(arrested, maxParticles, telemetry.cardiacOutput);
    const g = phase * particleSpeed(arrested, telemetry.flowRate, this.view.bloodSpeed) * Math.max(0.2, hr / 72);
    const point = new Vector3();
    this.particles.clouds.forEach(({ points, color }, i) => {
      const positions = points.geometry.attributes.position;
      const colors = points.geometry.attributes.color;
      const curve = this.flow.curves[i];
      for (let k = 0; k < maxPointsPerPath; k++) {
        if (k >= n || !bloodOn) {
          parked.toArray(positions.array, k * 3);
          continue;
        }
        const u = particleFraction(g, i, k, n, s, this.flow.lungCurveIndex);
        curve.getPointAt(u, point).toArray(positions.array, k * 3);
        const tint = i === this.flow.lungCurveIndex && !arrested ? (u < 0.45 ? deoxygenated : oxygenated) : color;
        tint.toArray(colors.array, k * 3);
      }
      positions.needsUpdate = true;
      colors.needsUpdate = true;
      points.visible = n > 0 && bloodOn;
    });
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
