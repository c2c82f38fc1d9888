import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Group, Scene } from 'three';

import { findStructure } from '../../../src/features/simulations/heart-anatomy.js';
import { buildVessels } from '../../../src/features/simulations/heart-vessels.js';
import { setValveOpening } from '../../../src/features/simulations/heart-parts.js';
import { buildProceduralHeart } from '../../../src/features/simulations/procedural-heart.js';
import { fakeDocument, seededRandom } from './support/fake-document.js';

function build(random = seededRandom(7)) {
  const scene = new Scene();
  const labels = new Group();
  const lines = new Group();
  const { anatomy, pick } = buildProceduralHeart(scene, labels, lines, { document: fakeDocument, random });
  scene.add(anatomy);
  const flow = buildVessels(scene, pick.structureMap);
  return { scene, labels, lines, anatomy, pick, flow };
}

const xyz = (v) => [v.x, v.y, v.z].map((n) => Math.round(n * 1000) / 1000);

test('structure map, tags and counts', () => {
  const { labels, lines, anatomy, pick, flow } = build();
  assert.deepEqual([...pick.structureMap.keys()].sort(), [
    'aorta', 'aortic_valve', 'apex', 'av_node', 'base', 'coronary', 'heart', 'his_purkinje', 'la', 'lung_l', 'lung_r', 'lv',
    'mitral', 'papillary', 'pulm_trunk', 'pulm_valve', 'pulm_veins', 'ra', 'rv', 'sa_node', 'septum', 'svc_ivc', 'tricuspid',
  ]);
  for (const [id, object] of pick.structureMap) {
    assert.equal(object.userData.structureId, id);
    assert.equal(object.name, id);
    assert.equal(object.userData.layer, findStructure(id).layer, id);
    assert.equal(findStructure(id).geometry, 'modeled', id);
  }
  assert.equal(labels.children.length, 20);
  assert.equal(lines.children.length, 20);
  assert.equal(pick.labels.length, 20);
  assert.equal(flow.arrows.children.length, 15);
  assert.equal(flow.curves.length, 6);
  assert.equal(flow.lungCurveIndex, 3);
  assert.equal(anatomy.userData.lungBeds.length, 14);
  const heart = anatomy.userData.heart;
  assert.deepEqual(heart.userData.pulseTargets.map((m) => m.name), ['ra', 'la', 'rv', 'lv', 'apex']);
  assert.deepEqual(heart.userData.valveAssemblies.map((v) => [v.structureId, v.leaflets.length, v.maxAngle]),
    [['aortic_valve', 3, 1.15], ['mitral', 2, 1.05], ['tricuspid', 3, 1.05], ['pulm_valve', 3, 1.15]]);
  assert.equal(heart.userData.proceduralBulk.name, 'procedural_bulk');
  assert.deepEqual(xyz(pick.clipPlane.normal), xyz({ x: -1, y: 0.05, z: 0.12 }).map((n) => Math.round(n / Math.hypot(1, 0.05, 0.12) * 1000) / 1000));
  anatomy.traverse((o) => { if (o.isMesh) assert.ok(o.castShadow && o.receiveShadow, o.name); });
});

test('positions of the main parts', () => {
  const { pick, flow } = build();
  const cases = [
    ['ra', [0.52, 0.58, 0.1]], ['la', [-0.5, 0.56, 0.08]], ['rv', [0.36, -0.18, 0.04]], ['lv', [-0.3, -0.26, 0.02]],
    ['apex', [-0.06, -1.22, 0]], ['base', [0.02, 0.75, 0.05]], ['septum', [0.04, -0.05, 0]],
    ['aortic_valve', [-0.14, 0.52, 0.32]], ['mitral', [-0.34, 0.2, 0.12]], ['tricuspid', [0.4, 0.22, 0.12]], ['pulm_valve', [0.18, 0.5, 0.3]],
    ['sa_node', [0.72, 0.72, 0.15]], ['av_node', [0.08, 0.28, 0.12]], ['lung_l', [-2.35, 0.35, -0.15]], ['lung_r', [2.35, 0.35, -0.15]],
    ['heart', [0, 0.1, 0]],
  ];
  for (const [id, position] of cases) assert.deepEqual(xyz(pick.structureMap.get(id).position), position, id);
  const ends = flow.curves.map((c) => [xyz(c.getPoint(0)), xyz(c.getPoint(1))]);
  assert.deepEqual(ends, [
    [[2.8, -1.6, 0.2], [0.65, 0.45, 0.12]], [[0.55, 0.5, 0.1], [0.15, 0.55, 0.28]], [[0.15, 0.55, 0.28], [2.2, 0.1, 0]],
    [[-2.2, 0.15, 0], [2.4, 0.35, 0.1]], [[-2.15, 0.35, 0.05], [-0.35, 0.55, 0.1]], [[-0.45, 0.45, 0.08], [2.4, -1.7, 0.15]],
  ]);
  const sa = pick.labels.find((l) => l.id === 'sa_node');
  assert.deepEqual([xyz(sa.anchor), xyz(sa.offset), xyz(sa.object.position), sa.layer], [[0.72, 0.72, 0.15], [1.9, 1.7, 0.5], [1.9, 1.7, 0.5], 'conduction']);
});

test('label elements are built from text, never markup', () => {
  const { pick } = build();
  const label = pick.labels.find((l) => l.id === 'pulm_trunk').object.element;
  assert.equal(label.className, 'sim3d-label medical clickable');
  assert.equal(label.getAttribute('data-structure-id'), 'pulm_trunk');
  assert.equal(label.style.pointerEvents, 'auto');
  assert.equal(label.style.getPropertyValue('--accent'), '#7080b0');
  assert.deepEqual(label.children.map((c) => [c.className, c.textContent]), [['sim3d-label-dot', ''], ['sim3d-label-text', 'PULMONARY ART.']]);
});

test('materials are shared only where a change to one structure cannot show on another', () => {
  const { anatomy, pick } = build();
  const owners = new Map();
  anatomy.traverse((o) => {
    if (!o.isMesh) return;
    const list = owners.get(o.material) ?? [];
    list.push(o);
    owners.set(o.material, list);
  });
  const own = (mesh) => assert.equal(owners.get(mesh.material).length, 1, `${mesh.name || mesh.parent.name} has its own material`);
  const heart = anatomy.userData.heart;
  heart.userData.pulseTargets.forEach(own);
  heart.userData.valveAssemblies.forEach((v) => v.leaflets.forEach(own));
  anatomy.userData.lungBeds.forEach(own);
  anatomy.userData.lungs.forEach(own);
  own(pick.structureMap.get('av_node'));
  own(pick.coronaryGroup.children[1]);
  // Highlighting the right atrium leaves the left atrium alone.
  pick.structureMap.get('ra').material.emissiveIntensity = 0.9;
  assert.equal(pick.structureMap.get('la').material.emissiveIntensity, 0.05);
  // Materials are shared somewhere: the papillary muscles all use one.
  const papillary = pick.structureMap.get('papillary').children.filter((c) => c.geometry.type === 'ConeGeometry');
  assert.equal(new Set(papillary.map((m) => m.material)).size, 1);
});

test('valve opening is clamped and swings each valve to its own angle', () => {
  const { anatomy } = build();
  const [aortic, mitral] = anatomy.userData.heart.userData.valveAssemblies;
  assert.equal(mitral.leaflets[0].rotation.x, -0.85 * 1.05, 'diastolic valves rest open');
  assert.equal(aortic.leaflets[0].rotation.x, -0, 'systolic valves rest shut');
  const cases = [[aortic, 2, -1.15, 0.2], [aortic, -1, -0, 0.06], [mitral, 1.5, -1.05, 0.2], [mitral, 0.5, -0.525, 0.13], [mitral, NaN, -0, 0.06]];
  for (const [valve, opening, angle, glow] of cases) {
    setValveOpening(valve, opening);
    for (const leaflet of valve.leaflets) {
      assert.ok(Math.abs(leaflet.rotation.x - angle) < 1e-12, `${valve.structureId} at ${opening}`);
      assert.ok(Math.abs(leaflet.material.emissiveIntensity - glow) < 1e-12);
    }
  }
});

test('only the lung beds differ between builds', () => {
  const beds = (b) => b.anatomy.userData.lungBeds.map((m) => xyz(m.position));
  const a = build(seededRandom(1));
  const b = build(seededRandom(2));
  assert.notDeepEqual(beds(a), beds(b));
  assert.deepEqual(beds(a), beds(build(seededRandom(1))));
  for (const bed of beds(a)) {
    assert.ok(Math.abs(bed[0]) <= 0.45 && Math.abs(bed[1]) <= 0.7 && Math.abs(bed[2]) <= 0.2);
  }
});
