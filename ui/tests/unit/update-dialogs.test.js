// The update prompt, the install overlay with its progress stages, the failure dialogs and the
// download page, against a fake document and bridge. The progress clock is mocked.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { defaultDownloadUrl, updateSiteHost } from '../../src/config/updateSite.js';
import { pendingUpdateKey } from '../../src/update/version.js';
import {
  installUpdate,
  installUrl,
  offerUpdate,
  openDownloadPage,
  promptUpdate,
  showInstallOverlay,
} from '../../src/update/updateDialogs.js';
import { byClass, installFakes, overlays, topDialog, turn, waitFor, waitForDialog } from './support/updateFakes.js';
import { fakeClock } from './support/fakeClock.js';

const siteInstaller = `https://www.${updateSiteHost}/downloads/Tessary-1.3.5.exe`;

const manifest = (fields = {}) => ({
  version: '1.3.5',
  downloadUrl: siteInstaller,
  sha256: 'a'.repeat(64),
  mandatory: false,
  message: 'Update to 1.3.5',
  ...fields,
});

/** A promise the test settles by hand, for a command that is still running. */
function pending() {
  let resolve;
  let reject;
  const promise = new Promise((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function barWidth() {
  const bar = overlays().at(-1)?.descendants().find((node) => node.hasAttribute('data-bar'));
  return bar?.style.width;
}

function busyOverlays() {
  return overlays().filter((node) => node.dataset.tessaryUpdateBusy === '1');
}

/** Runs the mocked clock in 900 ms steps until the promise settles. */
async function tickUntilSettled(t, promise) {
  let settled = false;
  promise.then(() => (settled = true), () => (settled = true));
  for (let i = 0; i < 50 && !settled; i += 1) {
    await turn();
    t.mock.timers.tick(900);
    await turn();
  }
  assert.ok(settled, 'settled within the progress stages');
  return promise;
}

test('the prompt: structure, focus, plain-text message and answers', async (t) => {
  const cases = [
    { message: 'Fixes <b>bold</b> & "quotes"', shown: 'Fixes <b>bold</b> & "quotes"' },
    { message: '  trimmed  ', shown: 'trimmed' },
    { message: '   ', shown: 'A new version of Tessary is ready.' },
    { message: undefined, shown: 'A new version of Tessary is ready.' },
    { message: 42, shown: 'A new version of Tessary is ready.' },
  ];
  for (const c of cases) {
    const fakes = installFakes(t);
    const answer = promptUpdate(manifest({ message: c.message }));
    const [overlay] = overlays();
    assert.equal(overlay.className, 'tessary-modal-overlay tessary-update-overlay');
    assert.equal(overlay.dataset.tessaryUpdatePrompt, '1');
    const box = overlay.children[0];
    assert.equal(box.className, 'tessary-modal-box tessary-update-box');
    assert.equal(box.getAttribute('role'), 'dialog');
    assert.equal(box.getAttribute('aria-modal'), 'true');
    assert.equal(box.getAttribute('aria-labelledby'), 'tessary-update-title');
    assert.deepEqual(
      box.children.map((node) => node.className),
      ['tessary-update-scan', 'tessary-modal-title tessary-update-title', 'tessary-modal-message tessary-update-message', 'tessary-modal-actions'],
    );
    assert.equal(box.children[0].getAttribute('aria-hidden'), 'true');
    assert.equal(fakes.document.getElementById('tessary-update-title').textContent, 'Update available');
    assert.equal(byClass(box, 'tessary-update-message').textContent, c.shown, String(c.message));
    const [updateNow, later] = byClass(box, 'tessary-modal-actions').children;
    assert.deepEqual([updateNow.textContent, updateNow.className], ['UPDATE NOW', 'tessary-modal-btn tessary-modal-btn-action']);
    assert.deepEqual([later.textContent, later.className], ['LATER', 'tessary-modal-btn tessary-modal-btn-ack']);
    assert.equal(fakes.document.activeElement, updateNow);
    updateNow.click();
    assert.equal(await answer, true);
    assert.equal(overlays().length, 0);
  }

  const answers = [
    { mandatory: false, act: (d) => d.press('LATER'), expected: false },
    { mandatory: true, act: (d) => d.press('LATER'), expected: false },
    { mandatory: false, act: (d) => d.overlay.click(), expected: false },
    { mandatory: false, act: (d) => d.overlay.children[0].click(), expected: 'open' }, // inside the box
    { mandatory: true, act: (d) => d.overlay.click(), expected: 'open' },
    { mandatory: 'true', act: (d) => d.overlay.click(), expected: false }, // only a real true binds
  ];
  for (const c of answers) {
    installFakes(t);
    let result = 'open';
    promptUpdate(manifest({ mandatory: c.mandatory })).then((answer) => (result = answer));
    c.act(topDialog());
    await turn();
    assert.equal(result, c.expected, JSON.stringify(c));
    assert.equal(overlays().length, c.expected === 'open' ? 1 : 0, JSON.stringify(c));
  }
});

test('the install overlay: structure and a clamped bar', async (t) => {
  const fakes = installFakes(t);
  const progress = showInstallOverlay();
  const { overlay } = progress;
  assert.equal(overlays()[0], overlay);
  assert.equal(overlay.className, 'tessary-modal-overlay tessary-update-overlay');
  assert.equal(overlay.dataset.tessaryUpdateBusy, '1');
  const box = overlay.children[0];
  assert.equal(box.className, 'tessary-modal-box tessary-update-box tessary-update-box-busy');
  assert.equal(box.getAttribute('aria-labelledby'), 'tessary-install-title');
  assert.equal(fakes.document.getElementById('tessary-install-title').textContent, 'Installing update');
  assert.equal(byClass(box, 'tessary-update-message').textContent, 'Please wait \u2014 Tessary will restart when finished.');
  assert.equal(byClass(box, 'tessary-update-progress').getAttribute('aria-hidden'), 'true');
  assert.equal(box.descendants().filter((node) => node.tagName === 'BUTTON').length, 0);
  assert.equal(barWidth(), '8%');
  for (const [given, shown] of [[42, '42%'], [-5, '0%'], [140, '100%'], ['62', '62%'], [NaN, '0%']]) {
    progress.setProgress(given);
    assert.equal(barWidth(), shown, String(given));
  }
  progress.remove();
  assert.equal(overlays().length, 0);
});

test('installUrl keeps an http(s) address and replaces anything else', () => {
  const cases = [
    [siteInstaller, siteInstaller],
    [`  ${siteInstaller}  `, siteInstaller],
    ['http://www.example.org/x.exe', 'http://www.example.org/x.exe'],
    ['ftp://files.example/x.exe', defaultDownloadUrl],
    ['', defaultDownloadUrl],
    ['   ', defaultDownloadUrl],
    ['/', defaultDownloadUrl],
    ['\\', defaultDownloadUrl],
    ['javascript:alert(1)', defaultDownloadUrl],
    ['HTTPS://www.example.org/x.exe', defaultDownloadUrl],
    [undefined, defaultDownloadUrl],
    [42, defaultDownloadUrl],
  ];
  for (const [downloadUrl, expected] of cases) {
    assert.equal(installUrl({ downloadUrl }), expected, String(downloadUrl));
  }
});

test('the install command gets the checked address, trimmed digest and version', async (t) => {
  const cases = [
    {
      name: 'plain',
      manifest: manifest(),
      args: { url: siteInstaller, silent: true, expectedSha256: 'a'.repeat(64), version: '1.3.5' },
    },
    {
      name: 'spaces around digest and version',
      manifest: manifest({ version: ' 1.3.5 ', sha256: ' ABCDEF ' }),
      args: { url: siteInstaller, silent: true, expectedSha256: 'ABCDEF', version: '1.3.5' },
    },
    {
      name: 'placeholder digest is sent as it is',
      manifest: manifest({ sha256: 'PLACEHOLDER' }),
      args: { url: siteInstaller, silent: true, expectedSha256: 'PLACEHOLDER', version: '1.3.5' },
    },
    {
      name: 'no digest, no version',
      manifest: manifest({ sha256: undefined, version: '  ' }),
      args: { url: siteInstaller, silent: true, expectedSha256: null, version: null },
    },
    {
      name: 'a bare number as version',
      manifest: manifest({ version: 2 }),
      args: { url: siteInstaller, silent: true, expectedSha256: 'a'.repeat(64), version: '2' },
    },
    {
      name: 'blank digest, ftp installer',
      manifest: manifest({ sha256: '   ', downloadUrl: 'ftp://x/y.exe' }),
      args: { url: defaultDownloadUrl, silent: true, expectedSha256: null, version: '1.3.5' },
    },
  ];
  for (const c of cases) {
    fakeClock(t.mock, ['setTimeout']);
    let pendingAtCall;
    const fakes = installFakes(t, {
      commands: {
        download_and_run_installer: () => {
          pendingAtCall = fakes.storage.getItem(pendingUpdateKey);
          return null;
        },
      },
    });
    await tickUntilSettled(t, installUpdate(c.manifest, true));
    assert.deepEqual(fakes.calls.at(-1), { cmd: 'download_and_run_installer', args: c.args }, c.name);
    const expectedPending = String(c.manifest.version).trim();
    assert.equal(pendingAtCall, expectedPending, `${c.name}: pending version stored before the call`);
    assert.equal(fakes.storage.getItem(pendingUpdateKey), expectedPending, `${c.name}: kept after success`);
    t.mock.timers.reset();
  }
});

test('progress: the stages follow the clock and stop at 98% once the command answered', async (t) => {
  fakeClock(t.mock, ['setTimeout']);
  const command = pending();
  installFakes(t, { commands: { download_and_run_installer: () => command.promise } });
  let done = false;
  const install = installUpdate(manifest(), true).then(() => (done = true));
  await turn();
  const seen = [barWidth()];
  for (let i = 0; i < 6; i += 1) {
    t.mock.timers.tick(900);
    await turn();
    seen.push(barWidth());
  }
  assert.deepEqual(seen, ['18%', '42%', '62%', '78%', '92%', '92%', '92%']);
  command.resolve(null);
  await install;
  assert.equal(done, true);
  assert.equal(barWidth(), '98%');
  assert.equal(busyOverlays().length, 1, 'the overlay stays while the program exits');
});

test('progress: a fast answer shows 18% and then 98% after the ticker step', async (t) => {
  fakeClock(t.mock, ['setTimeout']);
  installFakes(t, { commands: { download_and_run_installer: () => null } });
  let done = false;
  const install = installUpdate(manifest(), true).then(() => (done = true));
  for (let i = 0; i < 5; i += 1) await turn();
  assert.equal(barWidth(), '18%');
  assert.equal(done, false, 'the install waits for the ticker');
  t.mock.timers.tick(900);
  await install;
  assert.equal(barWidth(), '98%');
  t.mock.timers.tick(5000);
  await turn();
  assert.equal(barWidth(), '98%', 'the bar never moves after 98%');
});

test('a failed silent install offers the installer window, then the download page', async (t) => {
  fakeClock(t.mock, ['setTimeout']);
  const failure = 'Installer SHA-256 mismatch.\nExpected: PLACEHOLDER\nGot: ' + 'b'.repeat(64);
  const fakes = installFakes(t, {
    commands: {
      download_and_run_installer: () => {
        throw failure;
      },
      'plugin:opener|open_url': () => null,
    },
  });
  const install = installUpdate(manifest({ sha256: 'PLACEHOLDER' }), true);
  const advance = tickUntilSettled(t, install);

  const silent = await waitForDialog('Silent install failed.');
  assert.equal(busyOverlays().length, 0, 'the overlay is gone before the failure dialog');
  assert.equal(fakes.storage.getItem(pendingUpdateKey), null, 'no pending version after a failure');
  assert.equal(silent.message, `Silent install failed.\n\n${failure}\n\nOpen the installer window so you can finish manually?`);
  assert.equal(silent.kind, 'error');
  assert.deepEqual(silent.buttons, ['OPEN INSTALLER', 'CANCEL']);
  silent.press('OPEN INSTALLER');

  const visible = await waitForDialog('Could not auto-install the update.');
  assert.equal(
    visible.message,
    `Could not auto-install the update.\n\n${failure}\n\nOpen the download page in your browser instead?` +
      `\n\n(If updates never appear in-app, download a fresh installer from ${updateSiteHost})`,
  );
  assert.deepEqual(visible.buttons, ['OPEN DOWNLOAD', 'CANCEL']);
  const installs = fakes.calls.filter((c) => c.cmd === 'download_and_run_installer');
  assert.deepEqual(installs.map((c) => c.args.silent), [true, false], 'the retry is visible');
  visible.press('OPEN DOWNLOAD');
  await advance;

  assert.deepEqual(fakes.calls.at(-1), { cmd: 'plugin:opener|open_url', args: { url: siteInstaller } });
  assert.equal(overlays().length, 0);
  assert.equal(fakes.storage.getItem(pendingUpdateKey), null);
});

test('CANCEL on the silent failure goes to the download offer; CANCEL there ends quietly', async (t) => {
  fakeClock(t.mock, ['setTimeout']);
  const fakes = installFakes(t, {
    commands: {
      download_and_run_installer: () => {
        throw new Error('Download HTTP 404 Not Found');
      },
    },
  });
  const install = installUpdate(manifest(), true);
  const advance = tickUntilSettled(t, install);
  (await waitForDialog('Silent install failed.')).press('CANCEL');
  const offer = await waitForDialog('Could not auto-install the update.');
  assert.match(offer.message, /\n\nDownload HTTP 404 Not Found\n\n/);
  offer.press('CANCEL');
  await advance;
  assert.equal(fakes.calls.filter((c) => c.cmd === 'download_and_run_installer').length, 1);
  assert.equal(fakes.calls.some((c) => c.cmd === 'plugin:opener|open_url'), false);
  assert.equal(overlays().length, 0);
});

test('a visible install that fails offers only the download page', async (t) => {
  fakeClock(t.mock, ['setTimeout']);
  installFakes(t, { commands: { download_and_run_installer: () => { throw 'Invalid update download URL'; } } });
  const advance = tickUntilSettled(t, installUpdate(manifest(), false));
  const offer = await waitForDialog('Could not auto-install the update.');
  assert.match(offer.message, /\n\nInvalid update download URL\n\n/);
  offer.press('CANCEL');
  await advance;
});

test('offerUpdate installs silently when accepted', async (t) => {
  fakeClock(t.mock, ['setTimeout']);
  const fakes = installFakes(t, { commands: { download_and_run_installer: () => null } });
  const offered = offerUpdate(manifest(), '1.3.4');
  topDialog().press('UPDATE NOW');
  await tickUntilSettled(t, offered);
  assert.equal(fakes.calls.at(-1).args.silent, true);
});

test('the download page opens in the browser, through the web view when the opener fails', async (t) => {
  const cases = [
    { address: ` ${siteInstaller} `, opener: () => null, call: siteInstaller, opened: [] },
    { address: 'http://www.example.org/get', opener: () => null, call: 'http://www.example.org/get', opened: [] },
    {
      address: 'https://elsewhere.example/get',
      opener: () => { throw 'Not allowed to open url https://elsewhere.example/get'; },
      call: 'https://elsewhere.example/get',
      opened: ['https://elsewhere.example/get'],
    },
  ];
  for (const c of cases) {
    const fakes = installFakes(t, { commands: { 'plugin:opener|open_url': c.opener } });
    await openDownloadPage(c.address);
    assert.deepEqual(fakes.calls, [{ cmd: 'plugin:opener|open_url', args: { url: c.call } }], c.address);
    assert.deepEqual(fakes.opened.map((args) => args.slice(0, 2)), c.opened.map((url) => [url, '_blank']), c.address);
    assert.equal(overlays().length, 0);
  }

  for (const address of ['', '  ', '/', '\\', 'ftp://files.example/x.exe', 'javascript:alert(1)', undefined]) {
    const fakes = installFakes(t, { commands: { 'plugin:opener|open_url': () => null } });
    const shown = openDownloadPage(address);
    const dialog = await waitForDialog('Could not open download link');
    assert.equal(dialog.message, `Could not open download link (invalid URL).\n\nPlease download manually:\n${defaultDownloadUrl}`);
    assert.equal(dialog.kind, 'error');
    dialog.press('ACKNOWLEDGE');
    await shown;
    assert.equal(fakes.calls.length, 0, String(address));
    assert.equal(fakes.opened.length, 0, String(address));
  }
});

test('a second attempt after a failure stores the pending version again', async (t) => {
  fakeClock(t.mock, ['setTimeout']);
  const seen = [];
  let attempt = 0;
  const fakes = installFakes(t, {
    commands: {
      download_and_run_installer: () => {
        seen.push(fakes.storage.getItem(pendingUpdateKey));
        attempt += 1;
        if (attempt === 1) throw 'Download failed: timed out';
        return null;
      },
    },
  });
  const advance = tickUntilSettled(t, installUpdate(manifest(), true));
  (await waitForDialog('Silent install failed.')).press('OPEN INSTALLER');
  await advance;
  assert.deepEqual(seen, ['1.3.5', '1.3.5']);
  assert.equal(fakes.storage.getItem(pendingUpdateKey), '1.3.5');
  await waitFor(() => barWidth() === '98%', 'the bar at 98%');
});
