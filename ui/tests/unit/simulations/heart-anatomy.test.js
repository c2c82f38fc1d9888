import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  defaultLayerVisibility, findStructure, heartStructures, layerLabels, searchStructures,
} from '../../../src/features/simulations/heart-anatomy.js';

const ids = (list) => list.map((s) => s.id);

test('26 structures in order, each in one of the twelve layers, with unique ids and known parents', () => {
  assert.deepEqual(ids(heartStructures), [
    'heart', 'apex', 'base', 'ra', 'la', 'rv', 'lv', 'septum', 'tricuspid', 'mitral', 'aortic_valve', 'pulm_valve', 'papillary',
    'aorta', 'pulm_trunk', 'svc_ivc', 'pulm_veins', 'coronary', 'sa_node', 'av_node', 'his_purkinje', 'lung_l', 'lung_r',
    'atrial_septum', 'fossa_ovalis', 'coronary_sinus',
  ]);
  const layers = new Set(layerLabels.map((l) => l.id));
  for (const s of heartStructures) {
    assert.ok(layers.has(s.layer), s.id);
    assert.ok(s.parent === null || findStructure(s.parent), s.id);
    assert.ok(s.function && s.description && s.clinical && s.name && s.shortName, s.id);
  }
  assert.deepEqual(ids(heartStructures.filter((s) => s.geometry === 'schematic')), ['atrial_septum', 'fossa_ovalis', 'coronary_sinus']);
  assert.deepEqual(layerLabels.map((l) => `${l.id}:${l.label}`), [
    'chambers:Chambers', 'muscles:Myocardium', 'septa:Septa', 'valves:Valves', 'arteries:Arteries', 'veins:Veins',
    'conduction:Conduction', 'coronary:Coronary', 'papillary:Papillary / Chordae', 'lungs:Lungs', 'blood:Blood flow', 'labels:Labels',
  ]);
  const visible = defaultLayerVisibility();
  assert.equal(Object.keys(visible).length, 12);
  assert.ok(Object.values(visible).every((v) => v === true));
  visible.blood = false;
  assert.equal(defaultLayerVisibility().blood, true, 'a fresh record each time');
});

test('findStructure', () => {
  assert.equal(findStructure('fossa_ovalis').parent, 'atrial_septum');
  assert.equal(findStructure('mitral').name, 'Mitral (Bicuspid) Valve');
  assert.equal(findStructure('heart').clinical, 'Pump, valve, or conduction failure reduces circulation.');
  for (const missing of ['nope', '', undefined, 'toString', '__proto__']) assert.equal(findStructure(missing), null, String(missing));
});

test('searchStructures', () => {
  const cases = [
    ['  VALVE ', ['tricuspid', 'mitral', 'aortic_valve', 'pulm_valve']],
    ['veins', ['svc_ivc', 'pulm_veins', 'coronary_sinus']],
    ['lv', ['lv', 'tricuspid', 'mitral', 'aortic_valve', 'pulm_valve']],
    ['sept', ['septum', 'atrial_septum', 'fossa_ovalis']],
    ['pump', []],
    ['<img src=x onerror=alert(1)>', []],
    ['x'.repeat(1000), []],
  ];
  for (const [query, expected] of cases) assert.deepEqual(ids(searchStructures(query)), expected, query.slice(0, 30));
  for (const empty of ['', '   ', null, undefined]) assert.equal(searchStructures(empty).length, 26, String(empty));
});
