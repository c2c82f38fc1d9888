// Shared by the desk browser tests (gate, library, canteen, transport, Teacher HQ, LMS): a school
// whose staff member holds only the desk's module, the desk's lists and dialogs as the user sees
// them, and faults injected into the database between two steps of the user.

import assert from 'node:assert/strict';

import {
  closeMessages, expectMessage, expectNoDialog, expectSuccess, fillFields, listNote, modalShown, openModule, otherSchool,
  selectOptions, shownRows, sqlText, waitForList,
} from './records-support.js';
import { addStaff, registerSchool, signIn } from './signin-support.js';

export {
  closeMessages, expectMessage, expectNoDialog, expectSuccess, fillFields, listNote, modalShown, otherSchool, selectOptions, shownRows,
  sqlText, waitForList,
};

/**
 * Registers a school, adds a staff member whose role grants only `module` (and the dashboard),
 * signs them in and opens the desk by its sidebar link. Checks that the sidebar offers nothing else.
 * @returns {Promise<{code: string, schoolId: number}>}
 */
export async function staffAtDesk(app, { role, permissions = null, navId, container, fullName = 'Desk Keeper' }) {
  app.watchPageErrors();
  const username = `${role}${Date.now() % 100000}`;
  const code = await registerSchool(app.page, { username: `adm${username}`, email: `${username}@school.example`, phone: `555 ${Date.now() % 100000}` });
  addStaff(app, code, { username, role, fullName, permissions });
  await signIn(app.page, { mode: 'staff', code, username });
  const links = await app.page.evaluate(() => [...document.querySelectorAll('.dash-nav a')].map((a) => a.id).filter((id) => id !== 'logout-btn'));
  assert.deepEqual(links.sort(), ['navDashboard', navId].sort());
  await openModule(app.page, navId, container);
  const [{ id }] = app.db(`SELECT id FROM schools WHERE school_code = ${sqlText(code)};`);
  return { code, schoolId: id };
}

/** Leaves for the dashboard and comes back by the sidebar link, so the desk loads afresh. */
export async function reopenDesk(page, navId, container) {
  await page.click('#navDashboard');
  await page.waitForSelector('.dash-grid');
  await openModule(page, navId, container);
}

/** Presses a header button and fills and submits the dialog's form. */
export async function submitDialog(page, { open, form, fields = {} }) {
  if (open) await page.click(`#${open}`);
  await page.waitForSelector(`#${form}`, { state: 'visible' });
  await fillFields(page, fields);
  await page.click(`#${form} button[type="submit"]`);
}

/** Double-clicks a form's submit button (two presses as fast as the user can). */
export async function doubleSubmit(page, form) {
  await page.dblclick(`#${form} button[type="submit"]`);
}

/**
 * Runs `body` with a trigger that aborts every `event` (INSERT, UPDATE…) on `table` with `message`,
 * and drops the trigger afterwards, whatever happens.
 */
export async function withFailingTrigger(app, { table, event, message }, body) {
  const name = `fail_${table}_${event.toLowerCase()}`;
  app.db(`CREATE TRIGGER ${name} BEFORE ${event} ON ${table} BEGIN SELECT RAISE(ABORT, ${sqlText(message)}); END;`);
  try {
    return await body();
  } finally {
    app.db(`DROP TRIGGER IF EXISTS ${name};`);
  }
}

/** Rewrites an attribute of an element in the page, as a forged page would. */
export function forgeAttribute(page, selector, name, value) {
  return page.evaluate(({ selector, name, value }) => document.querySelector(selector).setAttribute(name, value), { selector, name, value });
}

/** The list note's colour is the error colour (a failed load). */
export function noteIsError(page, container) {
  return page.evaluate((id) => document.querySelector(`#${id} p`)?.classList.contains('list-failure') ?? false, container);
}

/** The values of form fields by id. */
export function fieldValues(page, ids) {
  return Promise.all(ids.map((id) => page.inputValue(`#${id}`)));
}

/** Waits until the list shows `count` rows (a save reloads it after closing its dialog), then answers them. */
export async function rowsOnceShown(page, container, count) {
  await page.waitForFunction(
    ({ id, n }) => [...document.querySelectorAll(`#${id} tbody tr`)].filter((tr) => !tr.closest('[hidden]')).length === n,
    { id: container, n: count },
  );
  return shownRows(page, container);
}

/**
 * With `table` renamed away, the desk opened afresh shows the database's error as the list's note
 * in the error colour; the table is put back whatever happens.
 */
export async function expectFailedLoad(app, { table, navId, container }) {
  app.db(`ALTER TABLE ${table} RENAME TO ${table}_away;`);
  try {
    await reopenDesk(app.page, navId, container);
    assert.equal(await listNote(app.page, container), `"no such table: ${table}"`);
    assert.equal(await noteIsError(app.page, container), true);
  } finally {
    app.db(`ALTER TABLE ${table}_away RENAME TO ${table};`);
  }
}

/**
 * A desk with nothing stored: once its second list has loaded, each list shows its note
 * (`notes`: container id → note), and the header button that needs a row of the first list
 * (`refused`: { button, message, modal }) answers its message and opens no dialog.
 */
export async function expectEmptyDesk(page, { notes, refused }) {
  const [, second] = Object.keys(notes);
  await page.waitForFunction((id) => !/^Loading/.test(document.getElementById(id).textContent), second);
  for (const [container, note] of Object.entries(notes)) assert.equal(await listNote(page, container), note);
  if (!refused) return;
  await page.click(`#${refused.button}`);
  await expectMessage(page, refused.message);
  assert.equal(await modalShown(page, refused.modal), false);
}
