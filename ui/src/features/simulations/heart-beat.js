// The heart's beat: each frame scales the heart, colours the chambers, opens and shuts the valves,
// lights the lungs, moves the conduction pulse and the blood particles along their paths, and shows
// the ischaemic glow of a heart attack. Acts on a HeartScene (heart-scene.js); needs no WebGL.
import { Color, Vector3 } from 'three';
import { setValveOpening } from './heart-parts.js';
import { materialsOf, meshesUnder } from './scene-meshes.js';
import {
  beat, heartScale, labelScale, layerOn, particleCount, particleFraction, particleSpeed, pulseFraction, valveOpening,
} from './viewer-rules.js';

/** The blood particles drawn along each flow path at the most. */
export const maxPointsPerPath = 28;
const parked = new Vector3(0, -999, 0);
const deoxygenated = new Color(0x4080d0);
const oxygenated = new Color(0xff4455);
const arrestedTissue = new Color(0x3a181c);
const atriumTissue = new Color(0xb45868);
const ventricleTissue = new Color(0x8a2838);
const ischaemicGlow = new Color(0xff2200);

function heartAttackGlow(scene, experiment, nowMs) {
  const targets = scene.model
    ? meshesUnder(scene.model).filter((m) => /coronary|aorta/.test(m.name))
    : meshesUnder(scene.pick.coronaryGroup);
  if (experiment === 'heart_attack') {
    (scene.model ?? scene.pick.coronaryGroup).visible = true;
    const intensity = 0.55 + Math.sin(nowMs * 0.01) * 0.35;
    for (const mesh of targets) {
      for (const m of materialsOf(mesh)) {
        if (!m.emissive) continue;
        if (!scene.glowSaved.has(m)) scene.glowSaved.set(m, [m.emissive.clone(), m.emissiveIntensity]);
        m.emissive.copy(ischaemicGlow);
        m.emissiveIntensity = intensity;
      }
    }
  } else if (scene.glowSaved.size) {
    // The ischaemic glow ends with the heart attack, so a reset heart does not stay red.
    for (const [m, [color, intensity]] of scene.glowSaved) {
      m.emissive.copy(color);
      m.emissiveIntensity = intensity;
    }
    scene.glowSaved.clear();
    scene.applyLayers();
  }
}

/** One animation step of `scene` (a HeartScene) from the model's results (`hr` is the displayed rate, 1 when it is 0). */
export function animateBeat(scene, telemetry, hr, phase, crisis, { nowMs, maxParticles, cameraDistance }) {
  const arrested = crisis?.arrested === true;
  const experiment = crisis?.experiment ?? 'normal';
  heartAttackGlow(scene, experiment, nowMs);
  if (scene.view.pausedViz) return;
  const { s, p, O } = beat(phase, arrested, telemetry.cardiacOutput);

  scene.heart.scale.setScalar(heartScale(arrested, p, telemetry.pulsePressure, hr));
  animateChambers(scene, arrested, p, O);
  for (const valve of scene.heart.userData.valveAssemblies) {
    if (!arrested) valve.frozenOpen = valveOpening(valve.openInSystole, s);
    setValveOpening(valve, valve.frozenOpen);
  }
  for (const lung of scene.anatomy.userData.lungs) lung.material.emissiveIntensity = arrested ? 0.01 : (0.08 + p * 0.15 * O) / 2;
  for (const bed of scene.anatomy.userData.lungBeds) {
    bed.material.emissiveIntensity = arrested ? 0.03 : 0.12 + p * 0.35;
    bed.scale.setScalar(arrested ? 0.7 : 0.85 + p * 0.35);
  }
  animatePulse(scene, arrested, experiment === 'arrhythmia' ? phase * 1.7 : phase);
  animateParticles(scene, telemetry, hr, phase, arrested, s, maxParticles);
  const scale = String(labelScale(cameraDistance));
  for (const label of scene.pick.labels) {
    // CSS `scale` composes with the label layer's own transform instead of being overwritten by it.
    if (label.object.element.style.scale !== scale) label.object.element.style.scale = scale;
  }
}

function animateChambers(scene, arrested, p, O) {
  if (!arrested && (scene.view.xray || scene.view.selectedId)) return;
  scene.heart.userData.pulseTargets.forEach((mesh, i) => {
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

function animatePulse(scene, arrested, phase) {
  const pulse = scene.pick.conductionPulse;
  pulse.visible = !arrested && layerOn(scene.view.layers, 'conduction');
  if (!pulse.visible) return;
  pulse.position.copy(scene.pick.conductionCurve.getPointAt(pulseFraction(phase)));
  pulse.material.emissiveIntensity = 0.85 + Math.sin(2 * phase) * 0.4;
}

function animateParticles(scene, telemetry, hr, phase, arrested, s, maxParticles) {
  const bloodOn = layerOn(scene.view.layers, 'blood');
  const n = particleCount(arrested, maxParticles, telemetry.cardiacOutput);
  const g = phase * particleSpeed(arrested, telemetry.flowRate, scene.view.bloodSpeed) * Math.max(0.2, hr / 72);
  const point = new Vector3();
  scene.particles.clouds.forEach(({ points, color }, i) => {
    const positions = points.geometry.attributes.position;
    const colors = points.geometry.attributes.color;
    const curve = scene.flow.curves[i];
    for (let k = 0; k < maxPointsPerPath; k++) {
      if (k >= n || !bloodOn) {
        parked.toArray(positions.array, k * 3);
        continue;
      }
      const u = particleFraction(g, i, k, n, s, scene.flow.lungCurveIndex);
      curve.getPointAt(u, point).toArray(positions.array, k * 3);
      const tint = i === scene.flow.lungCurveIndex && !arrested ? (u < 0.45 ? deoxygenated : oxygenated) : color;
      tint.toArray(colors.array, k * 3);
    }
    positions.needsUpdate = true;
    colors.needsUpdate = true;
    points.visible = n > 0 && bloodOn;
  });
}
