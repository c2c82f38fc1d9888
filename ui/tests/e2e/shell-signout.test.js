// Signing out: the closing sync comes first and may fail, clicks during it are ignored, and the
// sync timers and the school's passphrase go with the session. The sync engine is replaced by a
// recorder here, so the test controls when the closing sync answers.
import assert from 'node:assert/strict';

import { render, shownRoute, signIn, useShellApp } from './shell-support.js';

const recordingSyncEngine = `
export const calls = [];
let pending = null;
export function runSync(schoolId, schoolCode, options) {
  calls.push(['runSync', schoolId, schoolCode, options, window.shell.session.schoolId]);
  return new Promise((resolve, reject) => (pending = { resolve, reject }));
}
export function settleSync(outcome) {
  if (outcome === 'throw') pending.reject(new Error('network down'));
  else pending.resolve(outcome);
}
export function stopAutoSync() { calls.push(['stopAutoSync']); }
export function forgetPassphrase(schoolId) { calls.push(['forgetPassphrase', schoolId]); }
export function scheduleSync() {}
export function scheduleSyncFor() {}
export function startAutoSync() {}
export async function runSyncNow() { return 'skipped'; }
export async function runFullBackup() {}
export async function resolvePassphrase() { return null; }
export function rememberPassphrase() {}
export function cachedPassphrase() { return null; }
export async function loadSyncSettings() { return null; }
`;

let engineUrl;
const app = useShellApp({
  async prepare(app) {
    engineUrl = await app.sourceUrl('sync/index.js');
    await app.page.route(`${app.harness.origin}${engineUrl}`, (route) =>
      route.fulfill({ contentType: 'text/javascript', body: recordingSyncEngine }),
    );
  },
});

const syncCalls = (page) => page.evaluate(async (url) => (await import(url)).calls.splice(0), engineUrl);

app.test('sign-out waits for one forced closing sync, ignores clicks meanwhile, then resets', async ({ page }) => {
  for (const outcome of ['ok', 'throw']) {
    const schoolId = await signIn(app, { code: `TESSARY-${outcome === 'ok' ? 5001 : 5002}`, settings: { accent: '#ff2bd6' } });
    await render(page, 'gate');
    await page.click('#logout-btn');
    await page.waitForFunction(() => document.getElementById('logout-btn')?.disabled === true);

    // While the closing sync runs the user stays signed in on the same page.
    await page.evaluate(() => {
      window.shell.signOut();
    });
    await page.dispatchEvent('#logout-btn', 'click');
    assert.equal(await shownRoute(page), 'gate', outcome);
    assert.equal(await page.evaluate(() => window.shell.session.schoolId), schoolId, outcome);
    assert.deepEqual(await syncCalls(page), [['runSync', schoolId, `TESSARY-${outcome === 'ok' ? 5001 : 5002}`, { force: true }, schoolId]], outcome);

    await page.evaluate(async ({ url, outcome }) => (await import(url)).settleSync(outcome), { url: engineUrl, outcome });
    await page.waitForFunction(() => document.getElementById('pageTitle')?.textContent === 'login');
    assert.deepEqual(await syncCalls(page), [['stopAutoSync'], ['forgetPassphrase', schoolId]], outcome);
    const after = await page.evaluate(() => ({
      schoolId: window.shell.session.schoolId,
      kind: window.shell.session.kind,
      accent: document.documentElement.style.getPropertyValue('--primary-container'),
    }));
    assert.deepEqual(after, { schoolId: 0, kind: 'school_admin', accent: '#00f2ff' }, outcome);
  }
});

app.test('a school without a code signs out at once, without a closing sync', async ({ page }) => {
  const schoolId = await signIn(app, { code: '' });
  await render(page, 'dashboard');
  await page.click('#logout-btn');
  await page.waitForFunction(() => document.getElementById('pageTitle')?.textContent === 'login');
  assert.deepEqual(await syncCalls(page), [['stopAutoSync'], ['forgetPassphrase', schoolId]]);
});
