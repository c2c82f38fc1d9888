// The gate log, opened by a staff member whose role grants only it: recording entries (refusals,
// optional fields, markup shown as typed), the 100-entry limit, DEL, failures and other schools.
import assert from 'node:assert/strict';

import { useApp } from './fixture.js';
import {
  doubleSubmit, expectFailedLoad, expectMessage, expectNoDialog, expectSuccess, fieldValues, forgeAttribute, listNote, modalShown,
  otherSchool, reopenDesk, shownRows, staffAtDesk, submitDialog, withFailingTrigger,
} from './desks-support.js';

const app = useApp();
let school;

const container = 'gateListContainer';
const dialog = { open: 'openAddGate', form: 'gateForm' };
const formIds = ['gatePersonType', 'gatePersonName', 'gateDirection', 'gatePurpose', 'gateNotes'];
const entries = () => app.db(`SELECT person_type, person_name, purpose, direction, notes FROM gate_logs WHERE school_id = ${school.schoolId} ORDER BY id;`);

app.test('the gate keeper sees the empty log and the dialog with its defaults', async ({ page }) => {
  school = await staffAtDesk(app, { role: 'gate', navId: 'navGate', container });
  assert.equal(await listNote(page, container), 'No gate logs yet.');
  assert.equal(await page.textContent('.dash-header h2'), 'Visitor & Student Log');
  await page.click('#openAddGate');
  assert.equal(await modalShown(page, 'gateModalOverlay'), true);
  assert.deepEqual(await fieldValues(page, formIds), ['visitor', '', 'in', '', '']);
});

app.test('saving: blank names refused, blanks stored as NULL, markup kept as text, the form reset', async ({ page }) => {
  await submitDialog(page, { form: 'gateForm', fields: { gatePersonName: '   ', gatePurpose: 'x' } });
  await expectMessage(page, 'Name is required.');
  assert.deepEqual(entries(), []);
  assert.equal(await modalShown(page, 'gateModalOverlay'), true);

  const cases = [
    { fields: { gatePersonType: 'student', gatePersonName: ' <b>Asha</b> & co ', gateDirection: 'out', gatePurpose: '  ', gateNotes: ' ' },
      stored: { person_type: 'student', person_name: '<b>Asha</b> & co', purpose: null, direction: 'out', notes: null },
      shown: ['student', '<b>Asha</b> & co', 'OUT', '—'] },
    { fields: { gatePersonType: 'staff', gatePersonName: 'Ravi', gateDirection: 'in', gatePurpose: ' Meeting ', gateNotes: ' late ' },
      stored: { person_type: 'staff', person_name: 'Ravi', purpose: 'Meeting', direction: 'in', notes: 'late' },
      shown: ['staff', 'Ravi', 'IN', 'Meeting'] },
  ];
  for (const [i, c] of cases.entries()) {
    await submitDialog(page, { open: i === 0 ? undefined : 'openAddGate', form: 'gateForm', fields: c.fields });
    await expectSuccess(page, 'Gate log saved.');
    assert.deepEqual(entries().at(-1), c.stored);
    assert.equal(await modalShown(page, 'gateModalOverlay'), false);
    const [newest] = await shownRows(page, container);
    assert.match(newest[0], /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
    assert.equal(newest[5], 'DEL');
    await page.click('#openAddGate');
    assert.deepEqual(await fieldValues(page, formIds), ['visitor', '', 'in', '', '']);
    await page.click('#cancelGateModal');
  }
  const shown = (await shownRows(page, container)).map((row) => row.slice(1, 5));
  assert.deepEqual(new Set(shown.map((r) => JSON.stringify(r))), new Set(cases.map((c) => JSON.stringify(c.shown))));
  assert.equal(await page.locator(`#${container} b`).count(), 0);
});

app.test('a 10,000-character name is stored whole and shown wrapped inside the list', async ({ page }) => {
  const long = 'N'.repeat(10000);
  await submitDialog(page, { open: 'openAddGate', form: 'gateForm', fields: { gatePersonName: long } });
  await expectSuccess(page, 'Gate log saved.');
  assert.equal(entries().at(-1).person_name.length, 10000);
  assert.ok((await shownRows(page, container)).some((row) => row[2] === long));
  const widths = await page.evaluate(() => [document.getElementById('gateListContainer').scrollWidth, document.getElementById('gateListContainer').clientWidth]);
  assert.equal(widths[0], widths[1]);
});

app.test('CANCEL keeps what was typed; a double click on SAVE LOG writes one entry', async ({ page }) => {
  await page.click('#openAddGate');
  await page.fill('#gatePersonName', 'Half typed');
  await page.click('#cancelGateModal');
  assert.equal(await modalShown(page, 'gateModalOverlay'), false);
  await page.click('#openAddGate');
  assert.equal(await page.inputValue('#gatePersonName'), 'Half typed');

  const before = entries().length;
  await page.fill('#gatePersonName', 'Once Only');
  await doubleSubmit(page, 'gateForm');
  await expectSuccess(page, 'Gate log saved.');
  await expectNoDialog(page);
  assert.equal(entries().length, before + 1);
});

app.test('a failed insert shows the error and keeps the dialog with its contents', async ({ page }) => {
  await withFailingTrigger(app, { table: 'gate_logs', event: 'INSERT', message: 'gate <closed>' }, async () => {
    await submitDialog(page, { open: 'openAddGate', form: 'gateForm', fields: { gatePersonName: 'Blocked', gatePurpose: 'Pickup' } });
    const shown = await expectMessage(page, 'ERROR: "gate <closed>"');
    assert.equal(shown.elementsInside, 0);
  });
  assert.equal(await modalShown(page, 'gateModalOverlay'), true);
  assert.deepEqual(await fieldValues(page, ['gatePersonName', 'gatePurpose']), ['Blocked', 'Pickup']);
  await page.click('#cancelGateModal');
});

app.test('only the 100 newest entries are listed, newest first, times as stored', async ({ page }) => {
  app.db(`DELETE FROM gate_logs WHERE school_id = ${school.schoolId};
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 105)
    INSERT INTO gate_logs (school_id, person_type, person_name, direction, logged_at)
    SELECT ${school.schoolId}, 'visitor', 'Guest ' || i, 'in', datetime('2026-01-01 08:00:00', '+' || i || ' minutes') FROM n;`);
  await reopenDesk(page, 'navGate', container);
  const rows = await shownRows(page, container);
  assert.equal(rows.length, 100);
  assert.deepEqual(rows[0].slice(0, 3), ['2026-01-01 09:45:00', 'visitor', 'Guest 105']);
  assert.equal(rows.at(-1)[2], 'Guest 6');
});

app.test('DEL removes at once; a double click removes one; an id of another school changes nothing', async ({ page }) => {
  const [newest, second] = app.db(`SELECT id FROM gate_logs WHERE school_id = ${school.schoolId} ORDER BY logged_at DESC LIMIT 2;`);
  await page.dblclick(`.gate-del[data-id="${newest.id}"]`);
  await page.waitForFunction((id) => !document.querySelector(`.gate-del[data-id="${id}"]`), newest.id);
  await expectNoDialog(page);
  assert.equal(app.db(`SELECT COUNT(*) AS n FROM gate_logs WHERE school_id = ${school.schoolId};`)[0].n, 104);
  assert.equal((await shownRows(page, container))[0][2], 'Guest 104');

  const otherId = otherSchool(app);
  app.db(`INSERT INTO gate_logs (school_id, person_name) VALUES (${otherId}, 'Not yours');`);
  const [foreign] = app.db(`SELECT id FROM gate_logs WHERE school_id = ${otherId};`);
  await forgeAttribute(page, `.gate-del[data-id="${second.id}"]`, 'data-id', String(foreign.id));
  await page.click(`.gate-del[data-id="${foreign.id}"]`);
  await page.waitForFunction((id) => !document.querySelector(`.gate-del[data-id="${id}"]`), foreign.id);
  assert.equal(app.db(`SELECT COUNT(*) AS n FROM gate_logs WHERE school_id = ${otherId};`)[0].n, 1);
  assert.ok(!(await shownRows(page, container)).some((row) => row[2] === 'Not yours'));
});

app.test('a failed load shows the error in the list in the error colour', async ({ page }) => {
  await expectFailedLoad(app, { table: 'gate_logs', navId: 'navGate', container });
  assert.deepEqual(app.pageErrors, []);
});
