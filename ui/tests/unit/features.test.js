// The feature list is the one description of the modules: the registry, the sidebar, the
// dashboard cards and the routes derived from it agree with the module and card tables.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { dashboardCards, moduleIds, moduleLabels, routeTable, sidebarEntries } from '../../src/app/modules.js';
import { features } from '../../src/features/index.js';

test('registry, sidebar and cards derived from the feature list match the module and card tables', () => {
  // module id, registry #, label, sidebar icon, sidebar label, element id, card (id, code, subtitle)
  const table = [
    ['dashboard', 1, 'Dashboard', '🏠', 'Dashboard', 'navDashboard', null],
    ['students', 2, 'Students', '👥', 'Students', 'navStudents', ['neural_cohort', 'MOD_01', 'Population & progress tracking']],
    ['teachers', 3, 'Faculty', '🎓', 'Faculty', 'navFaculty', ['expert_nodes', 'MOD_02', 'Teacher registry & analytics']],
    ['schedule', 4, 'Schedule', '📅', 'Schedule', 'navSchedule', ['temporal_grid', 'MOD_03', 'Dynamic timetable grid']],
    ['simulations', 5, 'Simulations', '🧪', 'Simulations', 'navSimulations', ['curriculum_sim', 'MOD_04', 'Interactive curriculum labs']],
    ['teacher_hq', 7, 'Teacher HQ', '\u{1F9D1}\u{1F3EB}', 'Teacher HQ', 'navTeacherHq', ['teacher_hq', 'MOD_05', 'Classes, attendance, LMS']],
    ['principal', 6, 'Principal Console', '👑', 'Principal', 'navPrincipal', ['principal', 'MOD_06', 'Staff access & permissions']],
    ['gate', 8, 'Gate Entry', '🚪', 'Gate Entry', 'navGate', ['gate', 'MOD_07', 'Visitor / student in-out log']],
    ['library', 9, 'Library', '📚', 'Library', 'navLibrary', ['library', 'MOD_08', 'Catalog + issue / return']],
    ['canteen', 10, 'Canteen', '🍱', 'Canteen', 'navCanteen', ['canteen', 'MOD_09', 'Items & sales stub']],
    ['transport', 11, 'Transport', '🚌', 'Transport', 'navTransport', ['transport', 'MOD_10', 'Routes, vehicles, riders']],
    ['accountancy', 12, 'Accountancy', '🧾', 'Accountancy', 'navAccountancy', ['accountancy', 'MOD_11', 'Fee bills + printable invoice']],
    ['lms', 13, 'LMS Lite', '📖', 'LMS Lite', 'navLms', ['lms', 'MOD_12', 'Materials & assignments']],
    ['settings', 14, 'Settings', '⚙️', 'Settings', 'navSettings', ['system_tune', 'MOD_14', 'Logo & theme manager']],
  ];
  const byRegistry = [...table].sort((a, b) => a[1] - b[1]);
  assert.deepEqual([...moduleIds], byRegistry.map((row) => row[0]));
  assert.deepEqual([...moduleLabels], byRegistry.map((row) => [row[0], row[2]]));
  assert.deepEqual(
    sidebarEntries.map((e) => ({ ...e })),
    table.map(([id, , , icon, label, navId]) => ({ page: id, icon, label, id: navId, module: id })),
  );
  assert.deepEqual(
    dashboardCards.map((c) => ({ ...c })),
    table
      .filter((row) => row[6])
      .map(([route, , , icon, title, , [id, code, subtitle]]) => ({ id, code, icon, title, subtitle, status: 'LIVE', route })),
  );
});

test('routes come from the features, in the features\' order; no route is declared twice', () => {
  assert.deepEqual(
    Object.entries(routeTable).map(([route, { page, options }]) => [route, typeof page, options]),
    [
      ['login', 'function', { signedOut: true, syncsOnChange: false }],
      ['register_school', 'function', { signedOut: true, syncsOnChange: false }],
      ['dashboard', 'function', { signedOut: false, syncsOnChange: false }],
      ['students', 'function', { signedOut: false, syncsOnChange: true }],
      ['teachers', 'function', { signedOut: false, syncsOnChange: true }],
      ['schedule', 'function', { signedOut: false, syncsOnChange: true }],
      ...['simulations', 'sim_science', 'sim_circulation', 'sim_maths', 'sim_english'].map((route) => [route, 'function', { signedOut: false, syncsOnChange: false }]),
      ['teacher_hq', 'function', { signedOut: false, syncsOnChange: false }],
      ['principal', 'function', { signedOut: false, syncsOnChange: true }],
      ...['gate', 'library', 'canteen', 'transport'].map((route) => [route, 'function', { signedOut: false, syncsOnChange: false }]),
      ['accountancy', 'function', { signedOut: false, syncsOnChange: true }],
      ['lms', 'function', { signedOut: false, syncsOnChange: false }],
      ['settings', 'function', { signedOut: false, syncsOnChange: false }],
    ],
  );
  // The route table keeps one page per route; a route declared by two features would vanish.
  const declared = features.flatMap((feature) => Object.keys(feature.routes ?? {}));
  assert.equal(new Set(declared).size, declared.length);
});

test('every landed page imports and has a template', async () => {
  for (const [route, { page }] of Object.entries(routeTable)) {
    const loaded = await page();
    assert.equal(typeof loaded.template, 'function', route);
  }
});
