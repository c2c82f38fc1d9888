// Shared by the records browser tests (students, faculty, principal's console): a signed-in school,
// the register's table as the user reads it, form filling and seeding with the sqlite3 tool.

import assert from 'node:assert/strict';

import { closeMessages, expectMessage, openDialogs, registerSchool, signIn, sqlText, waitForDialogs } from './signin-support.js';

export { closeMessages, expectMessage, openDialogs, sqlText, waitForDialogs };

/**
 * Registers a school, signs its administrator in and opens the module by its sidebar link.
 * @returns {Promise<{code: string, schoolId: number}>}
 */
export async function schoolAt(app, navId, ready, username = 'recadmin') {
  const code = await registerSchool(app.page, { username, email: `${username}@school.example`, phone: `555 ${username.length}${Date.now() % 10000}` });
  await signIn(app.page, { code, username });
  const [{ id }] = app.db(`SELECT id FROM schools WHERE school_code = ${sqlText(code)};`);
  await openModule(app.page, navId, ready);
  return { code, schoolId: id };
}

/** Opens a module by its sidebar link and waits until its list has loaded. */
export async function openModule(page, navId, container) {
  await page.click(`#${navId}`);
  await waitForList(page, container);
}

/** Waits until the list container no longer shows its "Loading ..." note. */
export async function waitForList(page, container) {
  await page.waitForFunction((id) => {
    const element = document.getElementById(id);
    return element && !/^Loading/.test(element.textContent.trim());
  }, container);
}

/** The shown rows of the list in the container: each row's cell texts. */
export function shownRows(page, container) {
  return page.evaluate((id) => {
    const rows = [...document.querySelectorAll(`#${id} tbody tr`)].filter((tr) => !tr.closest('[hidden]'));
    return rows.map((tr) => [...tr.cells].map((td) => td.textContent));
  }, container);
}

/** The container's note ("No students found. …", an error) when no table shows. */
export function listNote(page, container) {
  return page.evaluate((id) => {
    const note = [...document.querySelectorAll(`#${id} p`)].find((p) => !p.hidden);
    return note?.textContent ?? null;
  }, container);
}

/** Fills fields by element id: text for inputs, the value for selects. */
export async function fillFields(page, values) {
  for (const [id, value] of Object.entries(values)) {
    const tag = await page.evaluate((elementId) => document.getElementById(elementId)?.tagName, id);
    if (tag === 'SELECT') await page.selectOption(`#${id}`, value);
    else await page.fill(`#${id}`, value);
  }
}

/** Whether the page modal (inside the page, not the message dialog) shows. */
export function modalShown(page, overlayId) {
  return page.evaluate((id) => {
    const overlay = document.getElementById(id);
    return Boolean(overlay) && getComputedStyle(overlay).display !== 'none';
  }, overlayId);
}

/** The options of a select as [value, label]. */
export function selectOptions(page, selectId) {
  return page.evaluate((id) => [...document.getElementById(id).options].map((o) => [o.value, o.textContent]), selectId);
}

/** Adds a second school straight into the database and answers its id. */
export function otherSchool(app, code = 'TESSARY-9999') {
  app.db(
    "INSERT INTO schools (school_name, school_code, email, phone, username, password_hash) VALUES " +
      `('Other School', ${sqlText(code)}, 'other@school.example', '555 9999', 'otheradmin', 'x');`,
  );
  return app.db(`SELECT id FROM schools WHERE school_code = ${sqlText(code)};`)[0].id;
}

/** The number of whole-school sync marks waiting for the school (a write scheduled a sync). */
export function syncMarks(app, schoolId) {
  return app.db(`SELECT COUNT(*) AS n FROM cloud_sync_queue WHERE school_id = ${Number(schoolId)};`)[0].n;
}

/** Waits for the one message dialog and checks it, as the success or error the page reports. */
export async function expectSuccess(page, message) {
  return expectMessage(page, message, 'success');
}

/** Asserts that no message dialog is open. */
export async function expectNoDialog(page) {
  assert.deepEqual(await openDialogs(page), []);
}
