import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Box3, PerspectiveCamera, Raycaster, Vector2, Vector3 } from 'three';
import { GLTFLoader } from 'three/addons/loaders/GLTFLoader.js';

import { buildHeartScene } from '../../../src/features/simulations/heart-scene.js';
import { tagForName } from '../../../src/features/simulations/outside-model.js';
import { qualityPresets, structureIdOf } from '../../../src/features/simulations/viewer-rules.js';
import { fakeDocument, seededRandom } from './support/fake-document.js';
import { tinyGlb } from './support/tiny-glb.js';

function sceneFor(quality = 'performance') {
  const heart = buildHeartScene({ document: fakeDocument, random: seededRandom(3), preset: qualityPresets[quality] });
  heart.setQualityLook(qualityPresets[quality]);
  heart.applyViewState();
  return heart;
}

const healthy = { cardiacOutput: 4.08, pulsePressure: 49, flowRate: 68 };
const frame = (heart, phase, crisis = { experiment: 'normal', arrested: false }, telemetry = healthy, hr = 72) =>
  heart.update(telemetry, hr, phase, crisis, { nowMs: 1000, maxParticles: 8, cameraDistance: 10 });

function physicalMaterials(heart) {
  const list = [];
  heart.scene.traverse((o) => { if (o.isMesh && o.material.isMeshPhysicalMaterial) list.push([o, o.material]); });
  return list;
}

/** Casts a ray from the camera position through a world point and answers the first visible hit's structure. */
function clickToward(heart, target, from = new Vector3(3.2, 2, 9.5)) {
  heart.scene.updateMatrixWorld(true);
  const camera = new PerspectiveCamera(38, 1.5, 0.1, 100);
  camera.position.copy(from);
  camera.lookAt(target);
  camera.updateMatrixWorld();
  const raycaster = new Raycaster();
  raycaster.setFromCamera(new Vector2(0, 0), camera);
  const hit = heart.firstVisibleHit(raycaster.intersectObject(heart.anatomy, true));
  return hit ? structureIdOf(hit.object) : null;
}

test('the performance preset keeps transmission and clear coat off through every view change', () => {
  const heart = sceneFor('performance');
  for (const patch of [{}, { transparency: 0.3 }, { xray: true }, { xray: false, selectedId: 'ra' }, { electricalMode: true }, { electricalMode: false }]) {
    heart.setViewerState(patch);
    for (const [mesh, m] of physicalMaterials(heart)) {
      assert.equal(m.transmission, 0, `${mesh.name || mesh.parent.name} after ${JSON.stringify(patch)}`);
      assert.equal(m.clearcoat, 0);
    }
  }
  const ra = heart.pick.structureMap.get('ra').material;
  heart.setViewerState({ selectedId: null, transparency: 0.3 });
  assert.equal(ra.opacity, 0.3, 'the glass opacity still follows the slider');

  const rich = sceneFor('quality');
  rich.setViewerState({ transparency: 0.5 });
  assert.ok(Math.abs(rich.pick.structureMap.get('lv').material.transmission - 0.52) < 1e-9);
  assert.equal(rich.pick.structureMap.get('lung_l').material.transmission, 0.35, 'lungs are no glass');
});

test('picking never lands on hidden or sliced-away meshes', () => {
  const heart = sceneFor();
  const raCentre = new Vector3(0.52, 0.68, 0.1);
  assert.equal(clickToward(heart, raCentre), 'ra');
  heart.setViewerState({ layers: { chambers: false } });
  assert.notEqual(clickToward(heart, raCentre), 'ra', 'the chambers layer is off');
  heart.setViewerState({ layers: { chambers: true } });
  // The slice keeps x below about 0.05, so the right atrium is cut away.
  heart.setViewerState({ clipping: true });
  assert.notEqual(clickToward(heart, raCentre), 'ra');
  assert.equal(clickToward(heart, new Vector3(-0.5, 0.66, 0.08)), 'la', 'the kept half is still picked');
  assert.equal(clickToward(heart, new Vector3(0, 5, 40)), null, 'a miss');
});

test('layers switch structures, labels, arrows and particles', () => {
  const heart = sceneFor();
  heart.setViewerState({ layers: { valves: false, blood: false, labels: true, veins: false } });
  assert.equal(heart.pick.structureMap.get('mitral').visible, false);
  assert.equal(heart.pick.structureMap.get('svc_ivc').visible, false);
  assert.equal(heart.flow.tubes[1].visible, false, 'the superior vena cava goes with the veins');
  assert.equal(heart.flow.arrows.visible, false);
  frame(heart, 1);
  for (const { points } of heart.particles.clouds) {
    assert.equal(points.visible, false);
    assert.equal(points.geometry.attributes.position.array[1], -999, 'particles are parked');
  }
  const label = (id) => heart.pick.labels.find((l) => l.id === id);
  assert.deepEqual([label('mitral').object.visible, label('mitral').line.visible, label('ra').object.visible], [false, false, true]);
  heart.setViewerState({ layers: { labels: false } });
  assert.ok(heart.pick.labels.every((l) => !l.object.visible));
});

test('electrical mode fades all but the conduction system and gives the opacity back', () => {
  const heart = sceneFor();
  const sa = heart.pick.structureMap.get('sa_node').material;
  const aorta = heart.pick.structureMap.get('aorta').material;
  const ra = heart.pick.structureMap.get('ra').material;
  heart.setViewerState({ electricalMode: true });
  assert.deepEqual([sa.opacity, aorta.opacity, ra.opacity], [1, 0.08, 0.08]);
  const path = heart.pick.conductionParts[2].material;
  assert.equal(path.opacity, 0.85, 'the untagged path inside the conduction group stays');
  heart.setViewerState({ transparency: 0.4 });
  heart.setViewerState({ electricalMode: false });
  assert.deepEqual([aorta.opacity, ra.opacity], [0.78, 0.4], 'the glass step wins for glass, the rest is restored');
  heart.setViewerState({ electricalMode: true });
  heart.setViewerState({ electricalMode: false });
  assert.equal(aorta.opacity, 0.78, 'nothing stale is remembered');
});

test('highlighting one structure dims the others and clearing restores them', () => {
  const heart = sceneFor();
  const ra = heart.pick.structureMap.get('ra').material;
  const la = heart.pick.structureMap.get('la').material;
  const valve = heart.heart.userData.valveAssemblies[1];
  heart.setViewerState({ selectedId: 'mitral' });
  assert.deepEqual([ra.opacity, la.opacity, ra.emissiveIntensity], [0.1, 0.1, 0.02]);
  assert.ok(valve.leaflets.every((l) => l.material.opacity >= 0.92), 'the leaflets light up with their valve');
  heart.setViewerState({ selectedId: null });
  assert.deepEqual([ra.opacity, la.opacity, ra.emissiveIntensity], [0.62, 0.62, 0.05]);
  assert.ok(valve.leaflets.every((l) => l.material.opacity === 0.92));
});

test('the beat: systole, diastole and an arrested heart', () => {
  const heart = sceneFor();
  const [aortic, mitral] = heart.heart.userData.valveAssemblies;
  frame(heart, Math.PI / 2);
  assert.ok(heart.heart.scale.x > 1);
  assert.equal(aortic.frozenOpen, 1);
  assert.equal(mitral.frozenOpen, 0);
  assert.ok(heart.pick.conductionPulse.visible);
  frame(heart, Math.PI * 1.25);
  assert.equal(heart.heart.scale.x, 1);
  const openAtArrest = mitral.frozenOpen;
  assert.ok(openAtArrest > 0);
  const arrest = { experiment: 'cardiac_arrest', crisis: 1, arrested: true };
  frame(heart, 2, arrest, { cardiacOutput: 0.05, pulsePressure: 1, flowRate: 0.8 }, 1);
  assert.equal(heart.heart.scale.x, 0.94);
  assert.equal(mitral.frozenOpen, openAtArrest, 'valves freeze at their last opening');
  assert.equal(heart.pick.conductionPulse.visible, false);
  assert.equal(heart.pick.structureMap.get('lv').material.color.getHex(), 0x3a181c);
  const parkedCount = heart.particles.clouds[0].points.geometry.attributes.position.array.filter((v, i) => i % 3 === 1 && v === -999).length;
  assert.equal(parkedCount, 28 - 3, 'three slow particles per path');
});

test('a paused heart does not move, and the heart-attack glow ends with the heart attack', () => {
  const heart = sceneFor();
  const tube = heart.pick.coronaryGroup.children[0].material;
  const before = [tube.emissive.getHex(), tube.emissiveIntensity];
  heart.setViewerState({ pausedViz: true, layers: { coronary: false } });
  frame(heart, Math.PI / 2, { experiment: 'heart_attack', crisis: 0.3 });
  assert.equal(heart.heart.scale.x, 1, 'paused');
  assert.equal(tube.emissive.getHex(), 0xff2200, 'the glow shows while paused');
  assert.equal(heart.pick.coronaryGroup.visible, true);
  frame(heart, Math.PI / 2, { experiment: 'normal' });
  assert.deepEqual([tube.emissive.getHex(), tube.emissiveIntensity], before);
  assert.equal(heart.pick.coronaryGroup.visible, false, 'back to the layer toggle');
});

test('an outside GLB model is sized, centred, tagged and replaces the procedural bulk', async () => {
  const heart = sceneFor();
  const glb = tinyGlb([{ name: 'Myocardium_wall', offset: [100, 50, 0], size: 40 }, { name: 'blob', offset: [120, 60, 5], size: 4 }]);
  const gltf = await new GLTFLoader().parseAsync(glb, '');
  const root = gltf.scene;
  heart.attachModel(root, qualityPresets.performance);
  // The loader keeps each node's name in its user data; the tag renames the mesh itself.
  const [wall, blob] = ['Myocardium_wall', 'blob'].map((name) => root.children.find((c) => c.userData.name === name));

  heart.anatomy.updateMatrixWorld(true);
  const box = new Box3().setFromObject(root);
  const size = box.getSize(new Vector3());
  const centre = box.getCenter(new Vector3());
  assert.ok(Math.abs(Math.max(size.x, size.y, size.z) - 2.35) < 1e-5, `largest extent ${Math.max(size.x, size.y, size.z)}`);
  assert.ok(centre.distanceTo(new Vector3(0, 0.16, 0)) < 1e-5, 'centred at (0, 0.06, 0) inside the heart group');
  assert.equal(wall.userData.structureId, 'heart');
  assert.equal(blob.userData.structureId, undefined);
  assert.equal(structureIdOf(blob), 'heart', 'an untagged mesh selects the heart');
  assert.equal(heart.heart.userData.proceduralBulk.visible, false);
  assert.equal(heart.pick.coronaryGroup.visible, false);
  assert.ok(wall.material.isMeshPhysicalMaterial);
  assert.equal(wall.material.transmission, 0, 'flattened in performance');
  assert.equal(wall.material.opacity, 0.62, 'myocardium takes the glass transparency');
  assert.notEqual(clickToward(heart, new Vector3(0.52, 0.68, 0.1)), 'ra', 'hidden procedural chambers are not picked');
  heart.setViewerState({ layers: { coronary: true, conduction: true } });
  assert.equal(heart.pick.coronaryGroup.visible, false, 'suppressed whatever the toggles say');
});

test('model mesh names map to structures', () => {
  const cases = [
    ['Myocardium', 'heart', 'muscles'], ['left_coronary', 'coronary', 'coronary'], ['Aorta_arch', 'aorta', 'arteries'],
    ['pulmonary_artery', 'aorta', 'arteries'], ['IVC', 'svc_ivc', 'veins'], ['mitral_leaflet', 'aortic_valve', 'valves'],
    ['his_bundle', 'his_purkinje', 'conduction'], ['Septum', 'septum', 'septa'], ['LV_lumen', 'lv', 'chambers'],
  ];
  for (const [name, structureId, layer] of cases) assert.deepEqual(tagForName(name), { structureId, layer }, name);
  assert.equal(tagForName('blob'), null);
  assert.equal(tagForName(''), null);
});

test('dispose frees every geometry and material', () => {
  const heart = sceneFor();
  const disposed = new Set();
  const owned = new Set();
  heart.scene.traverse((o) => {
    for (const resource of [o.geometry, ...(o.material ? [o.material].flat() : [])]) {
      if (!resource) continue;
      owned.add(resource);
      resource.addEventListener('dispose', () => disposed.add(resource));
    }
  });
  heart.dispose();
  assert.equal(disposed.size, owned.size);
  assert.equal(heart.scene.children.length, 0);
});
