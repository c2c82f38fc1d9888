// The update check and install with the real core reaching the update-site stand-in: the manifest
// through the native command, the prompt, the install overlay, the digest refusal with its two
// failure dialogs, and a successful hand-over to the launcher. Saves screenshots of each dialog.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { appConfig } from './fixture.js';
import {
  manifestFor,
  runEnded,
  standInUnavailable,
  startInPage,
  topMessage,
  useUpdateApp,
  writeInstaller,
} from './update-support.js';

const unavailable = standInUnavailable(appConfig());
if (unavailable) {
  test('update check against the stand-in', (t) => t.skip(unavailable));
} else {
  defineTests();
}

function defineTests() {
  const app = useUpdateApp({ standIn: true });
  const scratch = mkdtempSync(join(tmpdir(), 'tessary-update-e2e-'));
  const installer = writeInstaller(scratch);
  process.once('exit', () => rmSync(scratch, { recursive: true, force: true }));

  const pendingKey = 'tessary_pending_update_version';
  const prompt = () => app.page.locator('[data-tessary-update-prompt="1"]');
  const busy = () => app.page.locator('[data-tessary-update-busy="1"]');
  const button = (label) => app.page.locator('.tessary-modal-overlay').last().getByRole('button', { name: label, exact: true });

  /**
   * Serves version.json (and the given installer rules) from the stand-in; the page's own fetch
   * fails unless `browser` is given.
   */
  function publish(manifest, { browser, installer: installerRule } = {}) {
    const rules = [{
      path: '/version.json',
      body: JSON.stringify(manifest),
      headers: { 'Content-Type': 'application/json' },
    }];
    if (installerRule) rules.push({ path: '/downloads/Tessary-9.9.9.exe', bodyFile: installer.path, ...installerRule });
    app.site.setRules(rules);
    app.site.clearLog();
    app.updateSite.requests.length = 0;
    app.updateSite.status = browser ? 200 : 500;
    app.updateSite.manifest = browser ?? { error: 'the browser fallback was not expected' };
  }

  function requestsFor(path) {
    return app.site.log().filter((r) => r.target.split('?')[0] === path);
  }

  app.test('the quiet check gets the manifest through the native command and prompts', async () => {
    const message = 'Faster <b>start</b> & "safer" <img src=x onerror="window.pwned=1">';
    publish(manifestFor(app, { message }));
    const run = await startInPage(app, 'checkForUpdatesQuietly');
    await prompt().waitFor();

    assert.equal(await prompt().locator('.tessary-update-title').innerText(), 'UPDATE AVAILABLE');
    assert.equal(await prompt().locator('.tessary-update-message').textContent(), message);
    assert.equal(await prompt().locator('.tessary-update-message *').count(), 0, 'the message is text, not markup');
    assert.equal(await app.page.evaluate(() => document.activeElement?.textContent), 'UPDATE NOW');
    assert.equal(await app.page.evaluate(() => window.pwned ?? null), null);
    await app.screenshot('update-prompt');

    const [fetch] = requestsFor('/version.json');
    assert.match(fetch.target, /^\/version\.json\?t=\d+$/);
    assert.equal(fetch.method, 'GET');
    assert.ok(fetch.headers.some(([name, value]) => name.toLowerCase() === 'cache-control' && value === 'no-cache'));
    assert.equal(app.updateSite.requests.length, 0, 'no browser fallback');

    // The busy flag holds while the prompt is open.
    const manual = await startInPage(app, 'checkForUpdates');
    await app.page.getByText('Update check already in progress. Please wait.').waitFor();
    await button('ACKNOWLEDGE').click();
    assert.equal(await runEnded(app, manual), null);

    await button('LATER').click();
    assert.equal(await runEnded(app, run), null);
    assert.equal(await app.page.locator('.tessary-modal-overlay').count(), 0);
    assert.equal(requestsFor('/downloads/Tessary-9.9.9.exe').length, 0);
  });

  app.test('a manifest the command refuses is read through the browser instead', async () => {
    // An empty version: the command refuses it, the page's own fetch answers.
    publish(manifestFor(app, { version: '' }), { browser: manifestFor(app, { message: 'From the browser fetch' }) });
    const run = await startInPage(app, 'checkForUpdatesQuietly');
    await prompt().waitFor();
    assert.equal(await prompt().locator('.tessary-update-message').textContent(), 'From the browser fetch');
    assert.equal(requestsFor('/version.json').length, 1);
    assert.equal(app.updateSite.requests.length, 1);
    await button('LATER').click();
    assert.equal(await runEnded(app, run), null);
  });

  app.test('the manual check reports an up-to-date program', async () => {
    const { version } = app.config;
    publish(manifestFor(app, { version: `v${version}-beta` }));
    await app.page.evaluate((key) => localStorage.setItem(key, '1.0.0'), pendingKey);
    const run = await startInPage(app, 'checkForUpdates');
    await app.page.locator('.tessary-modal-title.success').waitFor();
    assert.equal(await topMessage(app), `You have ${version}\nLatest is v${version}-beta\n\nYou are up to date.`);
    await button('ACKNOWLEDGE').click();
    assert.equal(await runEnded(app, run), null);
    assert.equal(await app.page.evaluate((key) => localStorage.getItem(key), pendingKey), null);
  });

  app.test('a mandatory update with a placeholder digest: prompt, progress and both failure dialogs', async () => {
    // The installer comes slowly enough to see the progress stages.
    publish(manifestFor(app, { mandatory: true, message: 'Security fix. This update is required.' }), {
      installer: { delayMs: 2500 },
    });
    const run = await startInPage(app, 'checkForUpdatesQuietly');
    await prompt().waitFor();

    await app.page.mouse.click(5, 5); // outside the box
    assert.equal(await prompt().count(), 1, 'a click outside leaves a mandatory prompt open');
    await app.screenshot('update-mandatory-prompt');

    await button('LATER').click(); // mandatory: installs anyway
    await busy().waitFor();
    assert.equal(await busy().locator('.tessary-update-title').innerText(), 'INSTALLING UPDATE');
    assert.equal(await busy().locator('.tessary-update-message').innerText(), 'Please wait \u2014 Tessary will restart when finished.');
    assert.equal(await app.page.evaluate((key) => localStorage.getItem(key), pendingKey), '9.9.9');
    await app.page.waitForFunction(() => document.querySelector('[data-bar]')?.style.width === '42%');
    await app.page.waitForTimeout(600); // let the bar's transition finish for the picture
    await app.screenshot('update-progress');

    await app.page.getByText('Silent install failed.', { exact: false }).waitFor({ timeout: 20_000 });
    assert.equal(await busy().count(), 0);
    const silentText = await topMessage(app);
    assert.match(
      silentText,
      /^Silent install failed\.\n\nInstaller SHA-256 mismatch\.\nExpected: PLACEHOLDER\nGot: ([0-9a-f]{64})\n\nOpen the installer window so you can finish manually\?$/,
    );
    assert.equal(silentText.match(/Got: ([0-9a-f]{64})/)[1], installer.sha256);
    assert.equal(await app.page.evaluate((key) => localStorage.getItem(key), pendingKey), null);
    await app.screenshot('update-failure');

    await button('OPEN INSTALLER').click();
    await busy().waitFor();
    await app.page.getByText('Could not auto-install the update.', { exact: false }).waitFor({ timeout: 20_000 });
    assert.equal(
      await topMessage(app),
      `Could not auto-install the update.\n\nInstaller SHA-256 mismatch.\nExpected: PLACEHOLDER\nGot: ${installer.sha256}` +
        '\n\nOpen the download page in your browser instead?' +
        `\n\n(If updates never appear in-app, download a fresh installer from ${app.config.updateSite.host})`,
    );
    await app.screenshot('update-failure-download');
    await button('CANCEL').click();
    assert.equal(await runEnded(app, run), null);

    assert.equal(requestsFor('/downloads/Tessary-9.9.9.exe').length, 2, 'a silent and then a visible attempt');
    assert.equal(await app.page.locator('.tessary-modal-overlay').count(), 0);
  });

  // Last: on success the harness exits, as the program would.
  app.test('an accepted update with a matching digest hands over to the installer', async () => {
    publish(manifestFor(app, { sha256: installer.sha256.toUpperCase() }), { installer: {} });
    const run = await startInPage(app, 'checkForUpdatesQuietly');
    await prompt().waitFor();
    await button('UPDATE NOW').click();
    await app.page.waitForFunction(() => document.querySelector('[data-bar]')?.style.width === '98%', null, { timeout: 20_000 });
    assert.equal(await busy().count(), 1, 'the overlay stays while the program exits');
    assert.equal(await app.page.locator('.tessary-modal-title.error').count(), 0);
    assert.equal(await app.page.evaluate((key) => localStorage.getItem(key), pendingKey), '9.9.9');

    // The launcher runs the installer silently once the harness has gone.
    const ran = join(app.home.env.HOME, 'installer-ran.txt');
    const deadline = Date.now() + 30_000;
    while (!existsSync(ran) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 100));
    assert.ok(existsSync(ran), 'the installer ran');
    assert.equal(readFileSync(ran, 'utf8'), '/S\n');
    assert.equal(await runEnded(app, run), null);
  });
}
