// The heart viewer's rules that need neither WebGL nor three.js: graphics presets and their saved
// choice, the frame-rate monitor, the view state, and the arithmetic of the animation.
import { defaultLayerVisibility } from './heart-anatomy.js';

export const gfxQualityKey = 'tessary.gfxQuality';

export const qualityPresets = Object.freeze({
  performance: Object.freeze({
    id: 'performance', label: 'Performance', maxDpr: 1, antialias: false, shadows: false, shadowMapSize: 512,
    bloom: false, bloomStrength: 0, bloomRadius: 0, bloomThreshold: 1, maxParticles: 8, toneExposure: 1.05,
    environment: false, floorSegments: 24,
  }),
  quality: Object.freeze({
    id: 'quality', label: 'Quality', maxDpr: 1.5, antialias: true, shadows: true, shadowMapSize: 1024,
    bloom: true, bloomStrength: 0.28, bloomRadius: 0.45, bloomThreshold: 0.82, maxParticles: 20, toneExposure: 1.12,
    environment: true, floorSegments: 48,
  }),
});

/** The saved preset: exactly "quality" gives quality; anything else, or unreadable storage, performance. */
export function loadGfxQuality(storage) {
  try {
    return storage?.getItem(gfxQualityKey) === 'quality' ? 'quality' : 'performance';
  } catch {
    return 'performance';
  }
}

/** Saves the preset; a storage failure is ignored (the choice is then not remembered). */
export function saveGfxQuality(storage, id) {
  try {
    storage?.setItem(gfxQualityKey, id);
  } catch {
    // private mode or a full store: the preset still applies for this visit
  }
}

/** Frame-rate monitor: offers one downgrade when the mean rate stays under the threshold for sustainMs. */
export class FpsMonitor {
  constructor(threshold = 45, sustainMs = 2800, now = () => performance.now()) {
    this.samples = [];
    this.last = 0;
    this.lowForMs = 0;
    this.offered = false;
    this.threshold = threshold;
    this.sustainMs = sustainMs;
    this.now = now;
  }

  tick() {
    const now = this.now();
    const delta = now - this.last;
    this.last = now;
    if (!(delta > 0) || delta > 200) return { fps: 60, shouldDowngrade: false };
    this.samples.push(1000 / delta);
    if (this.samples.length > 45) this.samples.shift();
    const fps = this.samples.reduce((sum, s) => sum + s, 0) / this.samples.length;
    if (fps < this.threshold) this.lowForMs += delta;
    else this.lowForMs = Math.max(0, this.lowForMs - delta / 2);
    const shouldDowngrade = !this.offered && this.lowForMs >= this.sustainMs;
    if (shouldDowngrade) this.offered = true;
    return { fps, shouldDowngrade };
  }
}

export function initialViewState() {
  return {
    layers: defaultLayerVisibility(),
    transparency: 0.62,
    bloodSpeed: 1,
    electricalMode: false,
    exploded: false,
    clipping: false,
    wireframe: false,
    xray: false,
    measureMode: false,
    selectedId: null,
    pausedViz: false,
  };
}

const stateFlags = ['transparency', 'bloodSpeed', 'electricalMode', 'exploded', 'clipping', 'wireframe', 'xray', 'measureMode', 'pausedViz'];

/** The view state after a patch: layers merged, the listed fields set when present, selectedId when its key is present. */
export function mergeViewState(current, patch = {}) {
  const next = { ...current, layers: { ...current.layers, ...(patch.layers ?? {}) } };
  for (const key of stateFlags) if (patch[key] !== undefined) next[key] = patch[key];
  if (Object.hasOwn(patch, 'selectedId')) next.selectedId = patch.selectedId ?? null;
  if (!Number.isFinite(next.transparency)) next.transparency = current.transparency;
  if (!Number.isFinite(next.bloodSpeed)) next.bloodSpeed = current.bloodSpeed;
  return next;
}

/**
 * The patch that shows the whole heart again, as the lab opens (RESET TO HEALTHY). The crisis scenarios
 * isolate one structure, or dim all but the conduction path, which leaves the heart itself all but
 * invisible; layers, glass and the other modes stay as the user set them.
 */
export const wholeHeartView = () => ({ selectedId: null, electricalMode: false });

export const layerOn = (layers, id) => layers[id] !== false;

/** Key light, rim light and exposure of a lighting preset; unknown names are the lab light. */
export function lightingPreset(name) {
  if (name === 'bright') return { key: 1.7, rim: null, exposure: 1.25 };
  if (name === 'cinema') return { key: 1.15, rim: 0.55, exposure: 0.95 };
  return { key: 1.4, rim: 0.4, exposure: 1.1 };
}

/** Glass opacity and transmission of the heart tissue for a transparency t. */
export function glassLook(t, xray) {
  return xray
    ? { opacity: Math.min(0.32, 0.4 * t), transmission: 0.75 }
    : { opacity: t, transmission: 0.42 + (1 - t) * 0.2 };
}

/** The first structure id found from the object up through its parents, or null. */
export function structureIdOf(object) {
  for (let o = object; o; o = o.parent) {
    const id = o.userData?.structureId;
    if (id !== undefined && id !== null && id !== '') return String(id);
  }
  return null;
}

/** The layer an object belongs to: its own tag or that of its nearest tagged ancestor. */
export function layerOf(object) {
  for (let o = object; o; o = o.parent) if (o.userData?.layer) return o.userData.layer;
  return null;
}

export function measureText(distance) {
  return `Distance: ${distance.toFixed(2)} units (~${(4 * distance).toFixed(1)} cm teaching scale)`;
}

/** Per-frame beat quantities: systole signal s, pulse p and output factor O. */
export function beat(phase, arrested, cardiacOutput) {
  const s = arrested ? 0 : Math.sin(phase);
  return { s, p: arrested ? 0 : Math.max(0, s) ** 3, O: Math.min(1.4, 0.35 + cardiacOutput / 8) };
}

export function heartScale(arrested, p, pulsePressure, hr) {
  return arrested ? 0.94 : 1 + p * 0.1 * Math.min(1.4, pulsePressure / 36) * Math.min(1.25, hr / 72);
}

/** Opening of a valve for the beat signal s: systolic valves open while s > 0, the others while s < 0. */
export function valveOpening(openInSystole, s) {
  const v = Math.max(0, openInSystole ? s : -s) ** 1.6;
  return Math.min(1, Math.max(0, v));
}

/** Fraction along the conduction curve for a phase, in [0, 1) for negative phases too. */
export function pulseFraction(phase) {
  return (((phase / (2 * Math.PI)) % 1) + 1) % 1;
}

export function particleCount(arrested, maxParticles, cardiacOutput) {
  return arrested ? 3 : Math.min(28, maxParticles, Math.round(8 + cardiacOutput * 3.2));
}

export function particleSpeed(arrested, flowRate, bloodSpeed) {
  return (arrested ? 0.015 : Math.max(0.08, flowRate / 140)) * bloodSpeed;
}

/** Fraction along flow path i of particle k of n, for travel g and beat signal s. */
export function particleFraction(g, i, k, n, s, lungIndex = 3) {
  const f = i === lungIndex ? 0.22 : 0.28 + 0.03 * i;
  const surge = (i === 4 || i === 5) && s > 0 ? 1.25 : 0.9;
  return (((g * f * surge + k / n + 0.09 * i) % 1) + 1) % 1;
}

/**
 * Vertical field of view for a canvas aspect: 38° from 6:5 up; narrower canvases (the lab's centre
 * column on a small window) widen it so the lungs and their labels still fit across.
 */
export function fieldOfView(aspect) {
  if (!(aspect > 0) || aspect >= 1.2) return 38;
  const halfWidth = Math.tan((19 * Math.PI) / 180) * 1.2;
  return (2 * Math.atan(halfWidth / aspect) * 180) / Math.PI;
}

export function labelScale(cameraDistance) {
  if (cameraDistance > 14) return 0.85;
  if (cameraDistance < 7) return 1.1;
  return 1;
}
