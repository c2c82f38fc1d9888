// Shared by the settings browser tests: a registered school signed in on the real, bundled
// interface with its Settings page open, and the page's parts as the user reads and uses them.
import { after, before } from 'node:test';
import assert from 'node:assert/strict';

import { App } from './fixture.js';
import { closeMessages, registerSchool, signIn, sqlText, waitForDialogs } from './signin-support.js';

export { closeMessages, sqlText, waitForDialogs };

let nextSchool = 1;

/**
 * Gives the calling test file one App (built by `makeApp`, default a plain one), started with a
 * school signed in on its Settings page before the first test (`app.school` = {code, schoolId}),
 * and stopped after the last.
 */
export function useSettingsApp(makeApp = () => new App()) {
  const app = makeApp();
  // One hook: top-level hooks of one file do not wait for each other.
  before(async () => {
    await app.start();
    app.school = await openSettings(app);
  });
  after(() => app.stop());
  return app;
}

/**
 * Registers a school (each call another), signs its administrator in and opens Settings.
 * Answers {code, schoolId}.
 */
export async function openSettings(app) {
  const n = nextSchool++;
  const username = `settings${n}`;
  const code = await registerSchool(app.page, { username, email: `${username}@school.example`, phone: `555 70${n}` });
  await signIn(app.page, { code, username });
  const [{ id }] = app.db(`SELECT id FROM schools WHERE school_code = ${sqlText(code)};`);
  await showSettings(app.page);
  return { code, schoolId: id };
}

/** Opens Settings from the sidebar and waits until the cloud status has been checked (a minute at most). */
export async function showSettings(page) {
  // The page drawn before is marked, so the wait below is for a new one.
  await page.evaluate(() => document.getElementById('saveThemeBtn')?.setAttribute('data-old', '1'));
  await page.click('#navSettings');
  // The page's first opening loads its code and data; on a loaded machine that takes a while.
  await page.waitForSelector('#saveThemeBtn:not([data-old])', { timeout: 60000 });
  await page.waitForFunction(() => {
    const box = document.getElementById('cloudSyncStatusBox');
    return box && box.textContent !== 'Checking cloud connection…';
  }, null, { timeout: 60000 });
}

/** Waits for the one message dialog and answers {message, kind, buttons}, leaving it open. */
export async function nextMessage(page) {
  const [dialog] = await waitForDialogs(page);
  const kind = dialog.titleClass.match(/\b(info|success|error)\b/)?.[1];
  return { message: dialog.message, kind, buttons: dialog.buttons.map((b) => b.label) };
}

/** Waits for the message, checks its text and kind, and closes every message dialog. */
export async function expectText(page, message, kind) {
  const shown = await nextMessage(page);
  assert.equal(shown.message, message);
  assert.equal(shown.kind, kind, message);
  await closeMessages(page);
  return shown;
}

/** Presses the action button of the open question (true) or its cancel button (false). */
export async function answerQuestion(page, act) {
  await page.locator(act ? '.tessary-modal-btn-action' : '.tessary-modal-btn-ack').click();
}

/** The school's settings row as stored. */
export function storedSettings(app, schoolId) {
  return app.db(`SELECT logo_data_url, theme_accent, theme_variant FROM school_settings WHERE school_id = ${Number(schoolId)};`)[0];
}

/** The school's sync settings record as stored. */
export function storedSync(app, schoolId) {
  return app.db(`SELECT * FROM cloud_backup_meta WHERE school_id = ${Number(schoolId)};`)[0];
}

/** The accent the page now shows (the theme token). */
export function shownAccent(page) {
  return page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--primary-container').trim());
}

/** The sync panel's status lines as text, one per line. */
export function statusLines(page) {
  return page.evaluate(() => document.getElementById('cloudSyncStatusLines').innerText.split('\n').filter(Boolean));
}

/**
 * Starts recording what the panel shows while a run works: every text of the progress line and
 * whether the run buttons were disabled meanwhile. `stop()` answers {texts, buttonsDisabled,
 * hiddenAtEnd}.
 */
export async function watchProgress(page) {
  await page.evaluate(() => {
    const line = document.getElementById('cloudSyncProgress');
    const seen = { texts: [], buttonsDisabled: true };
    const look = () => {
      if (line.hidden) return;
      if (seen.texts.at(-1) !== line.textContent) seen.texts.push(line.textContent);
      const buttons = ['backupNowBtn', 'pullCloudBackupBtn', 'restoreBackupBtn'].map((id) => document.getElementById(id));
      seen.buttonsDisabled &&= buttons.every((button) => button.disabled);
    };
    const observer = new MutationObserver(look);
    observer.observe(line, { attributes: true, childList: true, characterData: true, subtree: true });
    window.__progress = { seen, observer, line };
  });
  return {
    stop: () =>
      page.evaluate(() => {
        const { seen, observer, line } = window.__progress;
        observer.disconnect();
        return { ...seen, hiddenAtEnd: line.hidden };
      }),
  };
}

/** Fills the panel's fields by element id (a checkbox takes true or false). */
export async function fillPanel(page, fields) {
  for (const [id, value] of Object.entries(fields)) {
    if (typeof value === 'boolean') await page.setChecked(`#${id}`, value);
    else await page.fill(`#${id}`, value);
  }
}

/** The local backup list's option values, after the empty one. */
export function listedBackups(page) {
  return page.evaluate(() => [...document.getElementById('cloudBackupFileSelect').options].slice(1).map((o) => o.value));
}
