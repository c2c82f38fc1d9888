// The circulation lab's 3D heart viewer: a WebGL renderer, camera and orbit controls, a 2D label layer
// and optional bloom around the heart scene, with picking, measuring, camera focus, graphics presets
// and screenshots. `dispose` releases everything, the WebGL context and the label layer included.
import {
  ACESFilmicToneMapping, PCFShadowMap, PMREMGenerator, PerspectiveCamera, Raycaster, SRGBColorSpace, Vector2, Vector3, WebGLRenderer,
} from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import { RoomEnvironment } from 'three/addons/environments/RoomEnvironment.js';
import { GLTFLoader } from 'three/addons/loaders/GLTFLoader.js';
import { EffectComposer } from 'three/addons/postprocessing/EffectComposer.js';
import { OutputPass } from 'three/addons/postprocessing/OutputPass.js';
import { RenderPass } from 'three/addons/postprocessing/RenderPass.js';
import { UnrealBloomPass } from 'three/addons/postprocessing/UnrealBloomPass.js';
import { CSS2DRenderer } from 'three/addons/renderers/CSS2DRenderer.js';
import { findStructure } from './heart-anatomy.js';
import { MeasureTool } from './heart-measure.js';
import { buildHeartScene } from './heart-scene.js';
import { outsideModelUrl } from './outside-model.js';
import {
  fieldOfView, lightingPreset, loadGfxQuality, qualityPresets, saveGfxQuality, structureIdOf,
} from './viewer-rules.js';

const homeCamera = new Vector3(3.2, 2, 9.5);
const homeTarget = new Vector3(0, 0.2, 0);

/** The structure record for an id, or null for an empty or unknown id. */
export function structureById(id) {
  return id ? findStructure(id) : null;
}

export { structureIdOf };

function localStorageOrNull() {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/**
 * Creates the viewer on a canvas, or answers null when WebGL is missing or the renderer cannot start.
 * runtime: { ensureWebGL, fitRenderer, releaseRenderer, showMessage } of the simulation runtime.
 * options.modelUrl: the optional outside heart model (null skips it).
 */
export async function createHeartViewer(canvas, runtime, options = {}) {
  if (!(await runtime.ensureWebGL())) return null;
  const storage = options.storage ?? localStorageOrNull();
  const quality = loadGfxQuality(storage);
  const preset = qualityPresets[quality];
  let renderer = null;
  try {
    renderer = new WebGLRenderer({ canvas, antialias: preset.antialias, alpha: true, powerPreference: 'high-performance' });
    return new HeartViewer(canvas, renderer, runtime, { storage, quality, modelUrl: options.modelUrl ?? outsideModelUrl });
  } catch (error) {
    if (renderer) runtime.releaseRenderer(renderer);
    runtime.showMessage(`3D heart module failed to start WebGL: ${error?.message ?? error}`, 'error');
    return null;
  }
}

class HeartViewer {
  constructor(canvas, renderer, runtime, { storage, quality, modelUrl }) {
    this.onSelect = null;
    this.canvas = canvas;
    this.renderer = renderer;
    this.runtime = runtime;
    this.storage = storage;
    this.quality = quality;
    this.preset = qualityPresets[quality];
    this.disposed = false;
    this.selectCallback = null;
    this.listeners = new AbortController();
    this.environment = null;
    this.pmrem = null;
    this.composer = null;

    renderer.setClearColor(0x080c12, 1);
    renderer.toneMapping = ACESFilmicToneMapping;
    renderer.toneMappingExposure = this.preset.toneExposure;
    renderer.outputColorSpace = SRGBColorSpace;
    renderer.shadowMap.enabled = this.preset.shadows;
    renderer.shadowMap.type = PCFShadowMap;
    renderer.localClippingEnabled = true;

    const doc = canvas.ownerDocument;
    this.heart = buildHeartScene({ document: doc, random: Math.random, preset: this.preset });
    this.scene = this.heart.scene;
    this.measure = new MeasureTool(canvas, this.heart.measureLine);
    this.camera = new PerspectiveCamera(38, 720 / 480, 0.1, 100);
    this.camera.position.copy(homeCamera);
    this.controls = new OrbitControls(this.camera, canvas);
    Object.assign(this.controls, { enableDamping: true, dampingFactor: 0.05, minDistance: 5, maxDistance: 18 });
    this.controls.target.copy(homeTarget);
    this.controls.update();

    const parent = canvas.parentElement;
    if (parent && doc.defaultView.getComputedStyle(parent).position === 'static') parent.style.position = 'relative';
    this.labelRenderer = new CSS2DRenderer();
    Object.assign(this.labelRenderer.domElement.style, { position: 'absolute', inset: '0', zIndex: '2', pointerEvents: 'none' });
    this.labelRenderer.domElement.classList.add('cv-label-layer');
    parent?.appendChild(this.labelRenderer.domElement);

    this.applyPreset();
    this.heart.applyViewState();
    this.wireEvents(doc);
    if (modelUrl) this.loadOutsideModel(modelUrl);
  }

  wireEvents(doc) {
    const { signal } = this.listeners;
    this.canvas.addEventListener('pointerdown', (event) => this.onPointerDown(event), { signal });
    this.canvas.parentElement?.addEventListener('click', (event) => this.onLabelClick(event), { signal });
    doc.defaultView.addEventListener('resize', () => this.fitViewer(), { signal });
  }

  async loadOutsideModel(url) {
    try {
      const gltf = await new GLTFLoader().loadAsync(url);
      if (this.disposed) {
        gltf.scene.traverse((o) => { o.geometry?.dispose(); o.material?.dispose?.(); });
        return;
      }
      this.heart.attachModel(gltf.scene, this.preset);
    } catch {
      // No model, or one that cannot be read: the procedural heart stands alone.
    }
  }

  ensureComposer() {
    if (this.composer) return;
    const width = this.canvas.clientWidth || 720;
    const height = this.canvas.clientHeight || 480;
    this.composer = new EffectComposer(this.renderer);
    this.renderPass = new RenderPass(this.scene, this.camera);
    this.bloomPass = new UnrealBloomPass(new Vector2(width, height), this.preset.bloomStrength, this.preset.bloomRadius, this.preset.bloomThreshold);
    this.outputPass = new OutputPass();
    this.composer.addPass(this.renderPass);
    this.composer.addPass(this.bloomPass);
    this.composer.addPass(this.outputPass);
  }

  ensureEnvironment() {
    if (this.environment) return this.environment;
    this.pmrem = new PMREMGenerator(this.renderer);
    const room = new RoomEnvironment();
    this.environment = this.pmrem.fromScene(room, 0.04).texture;
    room.dispose();
    return this.environment;
  }

  /** Applies the current preset. The environment map and composer are made the first time quality needs them. */
  applyPreset() {
    const { preset, renderer } = this;
    const key = this.heart.lights.key;
    renderer.shadowMap.enabled = preset.shadows;
    key.castShadow = preset.shadows;
    if (key.shadow.mapSize.x !== preset.shadowMapSize) {
      key.shadow.mapSize.set(preset.shadowMapSize, preset.shadowMapSize);
      key.shadow.map?.dispose();
      key.shadow.map = null;
    }
    if (preset.bloom) this.ensureComposer();
    if (this.bloomPass) {
      Object.assign(this.bloomPass, { enabled: preset.bloom, strength: preset.bloomStrength, radius: preset.bloomRadius, threshold: preset.bloomThreshold });
    }
    renderer.toneMappingExposure = preset.toneExposure;
    this.scene.environment = preset.environment ? this.ensureEnvironment() : null;
    this.heart.setQualityLook(preset);
    this.heart.applyViewState();
    this.fitViewer();
  }

  fitViewer() {
    if (this.disposed) return;
    this.runtime.fitRenderer(this.renderer, this.canvas, this.camera, this.labelRenderer, this.preset.maxDpr);
    this.camera.fov = fieldOfView(this.camera.aspect);
    this.camera.updateProjectionMatrix();
    if (this.composer) {
      const size = this.renderer.getDrawingBufferSize(new Vector2());
      this.composer.setPixelRatio(1);
      this.composer.setSize(size.x, size.y);
    }
  }

  getViewerState() {
    return this.heart.getViewerState();
  }

  setViewerState(patch = {}) {
    if (this.disposed) return;
    const measureWasOn = this.heart.view.measureMode;
    if (patch.lightingPreset !== undefined) {
      const look = lightingPreset(patch.lightingPreset);
      this.heart.lights.key.intensity = look.key;
      if (look.rim !== null) this.heart.lights.rim.intensity = look.rim;
      this.renderer.toneMappingExposure = look.exposure;
    }
    this.heart.setViewerState(patch);
    if (measureWasOn && !this.heart.view.measureMode) this.clearMeasure();
  }

  selectStructure(id) {
    if (this.disposed) return;
    this.heart.setViewerState({ selectedId: id ?? null });
    this.selectCallback?.(id ?? null);
  }

  focusStructure(id) {
    const point = this.disposed ? null : this.heart.structurePoint(id);
    if (!point) return;
    const target = this.controls.target;
    target.lerp(point, 0.9);
    const direction = this.camera.position.clone().sub(target).normalize().multiplyScalar(6.2);
    this.camera.position.copy(point).add(direction);
    this.controls.update();
  }

  resetCamera() {
    if (this.disposed) return;
    this.camera.position.copy(homeCamera);
    this.controls.target.copy(homeTarget);
    this.controls.update();
  }

  setHeartbeatPaused(paused) {
    this.heart.view.pausedViz = !!paused;
  }

  getQuality() {
    return this.quality;
  }

  setQuality(id) {
    if (this.disposed || !Object.hasOwn(qualityPresets, id)) return;
    this.quality = id;
    this.preset = qualityPresets[id];
    saveGfxQuality(this.storage, id);
    this.applyPreset();
  }

  resize() {
    this.fitViewer();
  }

  update(telemetry, heartRate, phase, crisis) {
    if (this.disposed || !telemetry) return;
    this.selectCallback = this.onSelect;
    this.heart.update(telemetry, heartRate, phase, crisis, {
      nowMs: performance.now(),
      maxParticles: this.preset.maxParticles,
      cameraDistance: this.camera.position.distanceTo(this.controls.target),
    });
  }

  drawScene() {
    if (this.preset.bloom && this.composer) this.composer.render();
    else this.renderer.render(this.scene, this.camera);
  }

  render() {
    if (this.disposed) return;
    this.controls.update();
    this.drawScene();
    // Labels stay put in the world: moving 20 elements every frame costs a style pass for nothing.
    const view = this.labelViewKey();
    if (view !== this.lastLabelView) {
      this.labelRenderer.render(this.scene, this.camera);
      this.lastLabelView = view;
    }
  }

  labelViewKey() {
    const visible = this.heart.pick.labels.map((l) => (l.object.visible ? 1 : 0)).join('');
    const scale = this.heart.pick.labels[0]?.object.element.style.scale ?? '';
    return `${this.camera.matrixWorld.elements.join(',')}|${this.camera.projectionMatrix.elements[0]}|${this.labelRenderer.getSize().width}|${visible}|${scale}`;
  }

  /** A PNG data URL of a freshly drawn frame (drawn and read in one task), or null on any error. */
  screenshot() {
    try {
      if (this.disposed) return null;
      this.drawScene();
      return this.canvas.toDataURL('image/png');
    } catch {
      return null;
    }
  }

  rayHit(event) {
    const rect = this.canvas.getBoundingClientRect();
    if (!rect.width || !rect.height) return null;
    const ndc = new Vector2(((event.clientX - rect.left) / rect.width) * 2 - 1, -((event.clientY - rect.top) / rect.height) * 2 + 1);
    // World matrices are otherwise only brought up to date by a render.
    this.camera.updateMatrixWorld();
    this.heart.anatomy.updateMatrixWorld();
    const raycaster = new Raycaster();
    raycaster.setFromCamera(ndc, this.camera);
    return this.heart.firstVisibleHit(raycaster.intersectObject(this.heart.anatomy, true));
  }

  onPointerDown(event) {
    if (this.disposed) return;
    const hit = this.rayHit(event);
    if (this.heart.view.measureMode) {
      if (hit) this.measure.add(hit.point);
      return;
    }
    if (hit) {
      const id = structureIdOf(hit.object);
      this.selectStructure(id);
      if (id) this.focusStructure(id);
    } else {
      this.selectStructure(null);
      this.clearMeasure();
    }
  }

  onLabelClick(event) {
    if (this.disposed) return;
    const label = event.target?.closest?.('[data-structure-id]');
    if (!label) return;
    const id = label.getAttribute('data-structure-id');
    this.selectStructure(id);
    this.focusStructure(id);
  }

  clearMeasure() {
    this.measure.clear();
  }

  dispose() {
    if (this.disposed) return;
    this.disposed = true;
    this.listeners.abort();
    this.measure.dispose();
    this.labelRenderer.domElement.remove();
    this.controls.dispose();
    this.bloomPass?.dispose();
    this.outputPass?.dispose();
    this.composer?.dispose();
    this.environment?.dispose();
    this.pmrem?.dispose();
    this.heart.lights.key.shadow.map?.dispose();
    this.heart.dispose();
    this.runtime.releaseRenderer(this.renderer);
    this.onSelect = null;
    this.selectCallback = null;
  }
}
