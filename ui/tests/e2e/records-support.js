// Shared by the records browser tests (students, faculty, principal's console): a signed-in school,
// the register's table as the user reads it, form filling and seeding with the sqlite3 tool.

import assert from 'node:assert/strict';

import { closeMessages, expectMessage, openDialogs, registerSchool, signIn, sqlText, waitForDialogs, waitForPage } from './signin-support.js';

export { closeMessages, expectMessage, openDialogs, sqlText, waitForDialogs };

/**
 * Registers a school, signs its administrator in and opens the module by its sidebar link.
 * @returns {Promise<{code: string, schoolId: number, username: string}>}
 */
export async function schoolAt(app, navId, ready, username = 'recadmin') {
  app.watchPageErrors();
  const code = await registerSchool(app.page, { username, email: `${username}@school.example`, phone: `555 ${username.length}${Date.now() % 10000}` });
  await signIn(app.page, { code, username });
  const [{ id }] = app.db(`SELECT id FROM schools WHERE school_code = ${sqlText(code)};`);
  await openModule(app.page, navId, ready);
  return { code, schoolId: id, username };
}

/**
 * A second window on the same school and database: a browser context of its own, its
 * administrator signed in, on the module. Answers its page and `close()`.
 */
export async function secondWindow(app, school, navId, ready) {
  const context = await app.newContext();
  const page = await context.newPage();
  await page.goto(app.baseUrl, { waitUntil: 'load' });
  await waitForPage(page, 'login');
  await signIn(page, { code: school.code, username: school.username });
  await openModule(page, navId, ready);
  return { page, close: () => context.close() };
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

/**
 * The save of a record deleted while its EDIT form was open (`remove(id)`: in another window, on
 * another computer): SAVE must show `gone` as an error, close the form, take the row off the list
 * and store nothing (no row is made again). `edit` is the class of the rows' EDIT buttons, which
 * carry the row id.
 * @param {{page: object, edit: string, table: string, overlay: string, form: string, fields: object,
 *   gone: string, id: number, remove: (id: number) => Promise<void>}} at
 */
export async function expectSaveOfGoneRecord(app, at) {
  const { page } = at;
  const editButton = `.${at.edit}[data-id="${at.id}"]`;
  await page.click(editButton);
  await fillFields(page, at.fields);
  await at.remove(at.id);
  const rowsBefore = app.db(`SELECT * FROM ${at.table} ORDER BY id;`);
  await page.click(`#${at.form} button[type="submit"]`);
  await expectMessage(page, at.gone, 'error');
  assert.equal(await modalShown(page, at.overlay), false);
  assert.equal(await page.locator(editButton).count(), 0, 'the row left the list');
  assert.deepEqual(app.db(`SELECT * FROM ${at.table} ORDER BY id;`), rowsBefore, 'nothing is stored');
}

/**
 * The shared register's two ways a record goes while its EDIT form is open, one after the other:
 * the first named row is deleted in the second window (DEL, then its DELETE), the second straight
 * in the database (as a sync from another computer does); each save is checked by
 * `expectSaveOfGoneRecord`. `at.fields(name)` gives what is typed into the row's form.
 * @param {{page: object, schoolId: number, kind: string, table: string, overlay: string, form: string,
 *   confirmDelete: string, deleted: string, gone: string, fields: (name: string) => object}} at
 * @param {[string, string]} names
 */
export async function expectRegisterSavesOfGoneRecords(app, other, at, names) {
  const { kind } = at;
  const idOf = (name) => app.db(`SELECT id FROM ${at.table} WHERE school_id = ${Number(at.schoolId)} AND full_name = ${sqlText(name)};`)[0].id;
  const removals = [
    async (id) => {
      await other.page.click(`tr[data-${kind}-id="${id}"] .delete-${kind}-btn`);
      await other.page.click(`#${at.confirmDelete}`);
      await expectSuccess(other.page, at.deleted);
    },
    (id) => app.db(`DELETE FROM ${at.table} WHERE id = ${id};`),
  ];
  for (const [i, remove] of removals.entries()) {
    await expectSaveOfGoneRecord(app, { ...at, edit: `edit-${kind}-btn`, fields: at.fields(names[i]), id: idOf(names[i]), remove });
  }
}
