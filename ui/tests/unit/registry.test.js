import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  allModules,
  effectiveModules,
  hasModule,
  moduleIds,
  moduleLabels,
  navRoutes,
  parsePermissions,
  roleDefaultModules,
  roleLabel,
  sidebarEntries,
  staffRoles,
} from '../../src/app/modules.js';

const registryOrder = [
  'dashboard', 'students', 'teachers', 'schedule', 'simulations', 'principal', 'teacher_hq',
  'gate', 'library', 'canteen', 'transport', 'accountancy', 'lms', 'settings',
];

test('the registry lists the modules in order with their labels', () => {
  assert.deepEqual([...moduleIds], registryOrder);
  assert.deepEqual([...moduleLabels.keys()], registryOrder);
  for (const [id, label] of [['teachers', 'Faculty'], ['principal', 'Principal Console'], ['lms', 'LMS Lite'], ['gate', 'Gate Entry']]) {
    assert.equal(moduleLabels.get(id), label, id);
  }
});

test('sidebar entries put Teacher HQ above Principal and map element ids to routes', () => {
  assert.deepEqual(
    sidebarEntries.map((e) => e.page),
    ['dashboard', 'students', 'teachers', 'schedule', 'simulations', 'teacher_hq', 'principal',
      'gate', 'library', 'canteen', 'transport', 'accountancy', 'lms', 'settings'],
  );
  for (const entry of sidebarEntries) assert.equal(entry.module, entry.page);
  assert.equal(sidebarEntries.find((e) => e.page === 'principal').label, 'Principal');
  assert.deepEqual([...navRoutes].slice(0, 3), [['navDashboard', 'dashboard'], ['navStudents', 'students'], ['navFaculty', 'teachers']]);
  assert.equal(navRoutes.get('navTeacherHq'), 'teacher_hq');
  assert.equal(navRoutes.get('navSettings'), 'settings');
  assert.equal(navRoutes.size, 14);
});

test('each staff role has its label and default modules', () => {
  const table = [
    ['principal', 'Principal', registryOrder],
    ['incharge', 'Incharge', ['dashboard', 'students', 'teachers', 'schedule', 'simulations', 'lms', 'gate', 'teacher_hq']],
    ['teacher', 'Teacher', ['dashboard', 'teacher_hq', 'schedule', 'simulations', 'lms']],
    ['accountant', 'Accountant', ['dashboard', 'accountancy', 'students']],
    ['gate', 'Gate Entry', ['dashboard', 'gate']],
    ['librarian', 'Librarian', ['dashboard', 'library']],
    ['canteen', 'Canteen', ['dashboard', 'canteen']],
    ['transport', 'Transport', ['dashboard', 'transport']],
    ['reception', 'Reception', ['dashboard', 'students', 'gate']],
    ['lab_assistant', 'Lab Assistant', ['dashboard', 'simulations', 'lms']],
  ];
  assert.deepEqual(staffRoles.map((r) => [r.value, r.label]), table.map(([v, l]) => [v, l]));
  for (const [role, label, modules] of table) {
    assert.equal(roleLabel(role), label, role);
    assert.deepEqual([...roleDefaultModules.get(role)], modules, role);
    assert.deepEqual(effectiveModules({ role, permissions_json: null }), modules, role);
  }
});

test('parsePermissions keeps registry ids in stored order and rejects what is not an array', () => {
  const cases = [
    [null, null],
    [undefined, null],
    ['', null],
    ['   \n', null],
    ['not json', null],
    ['["gate"', null],
    ['{}', null],
    ['{"0":"gate","length":1}', null],
    ['"gate"', null],
    ['42', null],
    ['null', null],
    [42, null],
    ['[]', []],
    ['["gate","nonsense","library"]', ['gate', 'library']],
    ['[1,"gate",null]', ['gate']],
    ['["gate","gate"]', ['gate', 'gate']],
    ['["settings","dashboard"]', ['settings', 'dashboard']],
    ['["__proto__","constructor","toString","hasOwnProperty","gate"]', ['gate']],
    ['[["gate"],{"id":"gate"}," gate","GATE"]', []],
  ];
  for (const [text, expected] of cases) {
    assert.deepEqual(parsePermissions(text), expected, JSON.stringify(text));
  }
});

test('effectiveModules: grants replace the role defaults; otherwise defaults, else dashboard only', () => {
  const cases = [
    [{ role: 'teacher', permissions_json: '["gate","nonsense","library"]' }, ['gate', 'library']],
    [{ role: 'principal', permissions_json: '["lms"]' }, ['lms']],
    [{ role: 'gate', permissions_json: '[]' }, ['dashboard', 'gate']],
    [{ role: 'gate', permissions_json: '{}' }, ['dashboard', 'gate']],
    [{ role: 'gate', permissions_json: '"gate"' }, ['dashboard', 'gate']],
    [{ role: 'gate', permissions_json: '  ' }, ['dashboard', 'gate']],
    [{ role: 'gate', permissions_json: '["nonsense"]' }, ['dashboard', 'gate']],
    [{ role: 'principal' }, registryOrder],
    [{ role: 'janitor', permissions_json: null }, ['dashboard']],
    [{ role: 'toString', permissions_json: null }, ['dashboard']],
    [{ role: '__proto__', permissions_json: null }, ['dashboard']],
    [{ role: 'constructor', permissions_json: '[]' }, ['dashboard']],
    [{ role: 'Teacher', permissions_json: null }, ['dashboard']],
    [{ role: null }, ['dashboard']],
    [{}, ['dashboard']],
    [null, ['dashboard']],
    [{ role: 'gate', permissions_json: '["__proto__","constructor","gate"]' }, ['gate']],
  ];
  for (const [row, expected] of cases) {
    assert.deepEqual(effectiveModules(row), expected, JSON.stringify(row));
  }
});

test('module lists handed out are copies: changing one leaves the tables alone', () => {
  const mine = allModules();
  assert.notEqual(mine, allModules());
  mine.push('x');
  mine[0] = 'y';
  assert.deepEqual([...moduleIds], registryOrder);

  const teacher = effectiveModules({ role: 'teacher' });
  teacher.push('settings');
  assert.deepEqual(effectiveModules({ role: 'teacher' }), ['dashboard', 'teacher_hq', 'schedule', 'simulations', 'lms']);

  assert.throws(() => roleDefaultModules.set('janitor', ['settings']), TypeError);
  assert.throws(() => moduleLabels.delete('gate'), TypeError);
  assert.throws(() => navRoutes.clear(), TypeError);
  assert.throws(() => roleDefaultModules.get('gate').push('settings'), TypeError);
  assert.equal(effectiveModules({ role: 'janitor' }).length, 1);
});

test('hasModule finds only ids that are in the list', () => {
  const cases = [
    [['dashboard', 'gate'], 'gate', true],
    [['dashboard', 'gate'], 'library', false],
    [[], 'dashboard', false],
    [['gate'], 'toString', false],
    [['gate'], '__proto__', false],
    [null, 'gate', false],
    [undefined, 'gate', false],
    ['gate', 'gate', false],
  ];
  for (const [list, id, expected] of cases) {
    assert.equal(hasModule(list, id), expected, `${JSON.stringify(list)} ${id}`);
  }
});

test('roleLabel gives the value itself for anything that is not a role', () => {
  for (const value of ['janitor', 'toString', '__proto__', 'constructor', '', 'LAB_ASSISTANT']) {
    assert.equal(roleLabel(value), value);
  }
  assert.equal(roleLabel(null), null);
});
