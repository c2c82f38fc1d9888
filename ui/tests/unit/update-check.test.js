// The update check against a fake native bridge, fetch and web storage: which manifest path is
// used, what each entry point reports, and when the update is offered.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { defaultDownloadUrl, manifestUrl, updateSiteHost } from '../../src/config/updateSite.js';
import { pendingUpdateKey } from '../../src/update/version.js';
import {
  MemoryStorage,
  installFakes,
  overlays,
  response,
  topDialog,
  turn,
  waitFor,
  waitForDialog,
} from './support/updateFakes.js';

// Page memory (the busy flag, the shown-error mark) lasts one page load: each test loads the
// module afresh.
let loads = 0;
function loadPage() {
  loads += 1;
  return import(`../../src/update/updateCheck.js?page=${loads}`);
}

const manifest = (fields = {}) => JSON.stringify({
  version: '1.3.5',
  downloadUrl: `https://www.${updateSiteHost}/downloads/Tessary-1.3.5.exe`,
  sha256: 'a'.repeat(64),
  mandatory: false,
  message: 'Update to 1.3.5',
  ...fields,
});

const unreachable = () => {
  throw 'Update check failed: Could not resolve host';
};

function promptShown() {
  return overlays().some((node) => node.dataset.tessaryUpdatePrompt === '1');
}

test('the command path is used first; the browser fetch only when it fails', async (t) => {
  await t.test('command answers: no fetch, cache-broken manifest address', async (t) => {
    const fakes = installFakes(t, { commands: { fetch_remote_version_json: () => manifest() } });
    const { fetchManifest } = await loadPage();
    const result = await fetchManifest();
    assert.equal(result.info.version, '1.3.5');
    assert.equal(result.error, undefined);
    const call = fakes.calls.find((c) => c.cmd === 'fetch_remote_version_json');
    assert.match(call.args.url, new RegExp(`^${manifestUrl.replace(/[.?]/g, '\\$&')}\\?t=\\d+$`));
    assert.equal(fakes.fetches.length, 0);
  });

  await t.test('command fails: the browser fetch answers, uncached', async (t) => {
    const fakes = installFakes(t, {
      commands: { fetch_remote_version_json: unreachable },
      fetchAnswer: () => response(200, manifest({ version: '2.0.0' })),
    });
    const { fetchManifest } = await loadPage();
    const result = await fetchManifest();
    assert.equal(result.info.version, '2.0.0');
    assert.equal(fakes.fetches.length, 1);
    assert.match(fakes.fetches[0].url, /\/version\.json\?t=\d+$/);
    assert.equal(fakes.fetches[0].init.cache, 'no-store');
  });

  await t.test('both fail: the browser error, never the command error', async (t) => {
    const cases = [
      [() => response(404, 'Not Found'), 'HTTP 404'],
      [() => response(503, manifest()), 'HTTP 503'],
      [() => { throw new TypeError('Failed to fetch'); }, 'Failed to fetch'],
      [() => { throw 'plain text failure'; }, 'plain text failure'],
      [() => { throw ''; }, `Could not reach ${updateSiteHost}/version.json`],
    ];
    for (const [fetchAnswer, expected] of cases) {
      installFakes(t, { commands: { fetch_remote_version_json: unreachable }, fetchAnswer });
      const { fetchManifest } = await loadPage();
      assert.deepEqual(await fetchManifest(), { info: null, error: expected }, expected);
    }
  });
});

test('manifests the command passes on are checked again by the page', async (t) => {
  // Each body is served by the command and, when the page refuses it, by the browser too.
  const cases = [
    { name: 'not JSON', body: '<html>maintenance</html>', error: /JSON/ },
    { name: 'JSON null', body: 'null', error: /^version\.json missing version$/ },
    { name: 'no version', body: JSON.stringify({ downloadUrl: defaultDownloadUrl }), error: /^version\.json missing version$/ },
    { name: 'empty version', body: manifest({ version: '' }), error: /^version\.json missing version$/ },
    { name: 'byte-order mark', body: `\uFEFF${manifest()}`, version: '1.3.5' },
    { name: 'placeholder digest', body: manifest({ sha256: 'PLACEHOLDER' }), sha256: 'PLACEHOLDER' },
    { name: 'no digest', body: manifest({ sha256: undefined }), sha256: undefined },
    { name: 'ftp installer', body: manifest({ downloadUrl: 'ftp://files.example/x.exe' }), downloadUrl: defaultDownloadUrl },
    { name: 'blank installer', body: manifest({ downloadUrl: '   ' }), downloadUrl: defaultDownloadUrl },
    { name: 'no installer', body: manifest({ downloadUrl: undefined }), downloadUrl: defaultDownloadUrl },
    { name: 'installer with spaces', body: manifest({ downloadUrl: ' https://www.x.example/a.exe ' }), downloadUrl: 'https://www.x.example/a.exe' },
  ];
  for (const c of cases) {
    installFakes(t, {
      commands: { fetch_remote_version_json: () => c.body },
      fetchAnswer: () => response(200, c.body),
    });
    const { fetchManifest } = await loadPage();
    const result = await fetchManifest();
    if (c.error) {
      assert.equal(result.info, null, c.name);
      assert.match(result.error, c.error, c.name);
      continue;
    }
    assert.ok(result.info, c.name);
    if ('version' in c) assert.equal(result.info.version, c.version, c.name);
    if ('sha256' in c) assert.equal(result.info.sha256, c.sha256, c.name);
    if ('downloadUrl' in c) assert.equal(result.info.downloadUrl, c.downloadUrl, c.name);
  }
});

test('currentVersion: the shell version, 0.0.0 when the shell fails, null in a plain browser', async (t) => {
  let fakes = installFakes(t);
  let page = await loadPage();
  assert.equal(await page.currentVersion(), '1.3.4');

  fakes = installFakes(t, { commands: { 'plugin:app|version': () => { throw 'no version'; } } });
  page = await loadPage();
  assert.equal(await page.currentVersion(), '0.0.0');
  assert.equal(fakes.warnings[0][0], 'getVersion failed:');
  assert.equal(fakes.warnings[0][1], 'no version');

  fakes = installFakes(t, { bridge: false });
  page = await loadPage();
  assert.equal(await page.currentVersion(), null);
  assert.equal(fakes.warnings.length, 0);
});

test('the quiet check shows only the first failure after a page load', async (t) => {
  installFakes(t, {
    commands: { fetch_remote_version_json: unreachable },
    fetchAnswer: () => response(500),
  });
  const { checkForUpdates, checkForUpdatesQuietly } = await loadPage();

  const first = checkForUpdatesQuietly();
  const dialog = await waitForDialog('Update check failed.');
  assert.equal(dialog.kind, 'error');
  assert.equal(dialog.message, 'Update check failed.\n\nHTTP 500\n\nYou can retry from Settings \u2192 CHECK FOR UPDATES.');
  dialog.press('ACKNOWLEDGE');
  await first;

  await checkForUpdatesQuietly();
  assert.equal(overlays().length, 0, 'a later quiet failure stays silent');

  // A manual check still reports.
  const manual = checkForUpdates();
  const report = await waitForDialog('Could not check for updates.');
  assert.equal(report.message, 'Could not check for updates.\n\nYour version: 1.3.4\n\nHTTP 500');
  report.press('ACKNOWLEDGE');
  await manual;
});

test('the quiet check offers only a newer version, and only inside the shell', async (t) => {
  const cases = [
    { remote: '1.3.5', prompt: true },
    { remote: 'v2', prompt: true },
    { remote: '1.3.4', prompt: false },
    { remote: 'v1.3.4', prompt: false },
    { remote: '1.3.4-beta', prompt: false },
    { remote: '1.3.4+7', prompt: false },
    { remote: '1.3.3', prompt: false },
    { remote: '1.3.10', current: '1.3.9', prompt: true },
    { remote: '1.3.5', bridge: false, prompt: false },
    { remote: '0.0.1', current: null, prompt: true }, // the shell failed to say: "0.0.0"
  ];
  for (const c of cases) {
    const name = `${c.remote} over ${c.current ?? 'unknown'}${c.bridge === false ? ' in a browser' : ''}`;
    const fakes = installFakes(t, {
      bridge: c.bridge !== false,
      commands: {
        'plugin:app|version': () => {
          if (c.current === null) throw 'no version';
          return c.current ?? '1.3.4';
        },
        fetch_remote_version_json: () => manifest({ version: c.remote }),
      },
      fetchAnswer: () => response(200, manifest({ version: c.remote })),
      storage: new MemoryStorage({ [pendingUpdateKey]: c.remote }),
    });
    const { checkForUpdatesQuietly } = await loadPage();
    const check = checkForUpdatesQuietly();
    if (c.prompt) {
      await waitFor(promptShown, `the prompt for ${name}`);
      topDialog().press('LATER');
    }
    await check;
    assert.equal(promptShown(), false, name);
    assert.equal(overlays().length, 0, `${name}: nothing else shown`);
    if (!c.prompt && c.bridge !== false) {
      assert.equal(fakes.storage.getItem(pendingUpdateKey), null, `${name}: pending version forgotten`);
    }
  }
});

test('a pending version decides whether the quiet check prompts again', async (t) => {
  const cases = [
    // An install that never completed is offered again.
    { current: '1.3.4', pending: '1.3.5', remote: '1.3.5', prompt: true, left: '1.3.5' },
    // The running version reached the pending one: this check is silent and forgets it.
    { current: '1.3.5', pending: '1.3.5', remote: '1.3.6', prompt: false, left: null },
    // Nothing pending: a newer version is offered.
    { current: '1.3.5', pending: null, remote: '1.3.6', prompt: true, left: null },
  ];
  for (const c of cases) {
    const storage = new MemoryStorage(c.pending ? { [pendingUpdateKey]: c.pending } : {});
    installFakes(t, {
      storage,
      commands: {
        'plugin:app|version': () => c.current,
        fetch_remote_version_json: () => manifest({ version: c.remote }),
      },
    });
    const { checkForUpdatesQuietly } = await loadPage();
    const check = checkForUpdatesQuietly();
    const name = JSON.stringify(c);
    if (c.prompt) {
      await waitFor(promptShown, name);
      topDialog().press('LATER');
    }
    await check;
    assert.equal(overlays().length, 0, name);
    assert.equal(storage.getItem(pendingUpdateKey), c.left, name);
  }
});

test('the manual check reports every outcome', async (t) => {
  const cases = [
    {
      name: 'up to date',
      current: '1.3.4', remote: '1.3.4', pending: '1.3.4',
      kind: 'success', message: 'You have 1.3.4\nLatest is 1.3.4\n\nYou are up to date.', left: null,
    },
    {
      name: 'ahead of the site',
      current: '1.3.4', remote: '1.2', pending: null,
      kind: 'success', message: 'You have 1.3.4\nLatest is 1.2\n\nYou are up to date.', left: null,
    },
    {
      name: 'pending version reached, newer one published',
      current: '1.3.5', remote: '1.3.6', pending: '1.3.5',
      kind: 'info', message: 'You have 1.3.5\nLatest is 1.3.6\n\nOpen the installed desktop app to download updates.', left: null,
    },
    {
      name: 'browser preview',
      bridge: false, remote: '1.3.6', pending: '1.3.6',
      kind: 'info',
      message: 'You have unknown (browser preview)\nLatest is 1.3.6\n\nOpen the installed desktop app to download updates.',
      left: '1.3.6',
    },
    {
      name: 'browser preview, site unreachable',
      bridge: false, remote: null, pending: null,
      kind: 'error', message: 'Could not check for updates.\n\nYour version: unknown (browser preview)\n\nFailed to fetch',
      left: null,
    },
  ];
  for (const c of cases) {
    const storage = new MemoryStorage(c.pending ? { [pendingUpdateKey]: c.pending } : {});
    installFakes(t, {
      storage,
      bridge: c.bridge !== false,
      commands: {
        'plugin:app|version': () => c.current,
        fetch_remote_version_json: () => manifest({ version: c.remote }),
      },
      fetchAnswer: c.remote ? () => response(200, manifest({ version: c.remote })) : undefined,
    });
    const { checkForUpdates } = await loadPage();
    const check = checkForUpdates();
    const dialog = await waitFor(() => topDialog(), c.name);
    assert.equal(dialog.message, c.message, c.name);
    assert.equal(dialog.kind, c.kind, c.name);
    assert.equal(promptShown(), false, c.name);
    dialog.press('ACKNOWLEDGE');
    await check;
    assert.equal(storage.getItem(pendingUpdateKey), c.left, c.name);
  }
});

test('the manual check offers a newer version', async (t) => {
  const fakes = installFakes(t, { commands: { fetch_remote_version_json: () => manifest({ version: '1.4.0' }) } });
  const { checkForUpdates } = await loadPage();
  const check = checkForUpdates();
  await waitFor(promptShown, 'the prompt');
  topDialog().press('LATER');
  await check;
  assert.equal(overlays().length, 0);
  assert.equal(fakes.calls.some((c) => c.cmd === 'download_and_run_installer'), false);
});

test('one check at a time: the flag holds while the prompt is open', async (t) => {
  const fakes = installFakes(t, { commands: { fetch_remote_version_json: () => manifest() } });
  const { checkForUpdates, checkForUpdatesQuietly } = await loadPage();
  const quiet = checkForUpdatesQuietly();
  await waitFor(promptShown, 'the prompt');

  // A second quiet check does nothing at all.
  const fetchesBefore = fakes.calls.length;
  await checkForUpdatesQuietly();
  assert.equal(fakes.calls.length, fetchesBefore);

  // A manual check says one is running, over the prompt.
  const manual = checkForUpdates();
  const busy = await waitForDialog('Update check already in progress.');
  assert.equal(busy.message, 'Update check already in progress. Please wait.');
  assert.equal(busy.kind, 'info');
  busy.press('ACKNOWLEDGE');
  await manual;
  assert.equal(fakes.calls.length, fetchesBefore);

  topDialog().press('LATER');
  await quiet;

  // Once the first check ended, checks run again.
  const again = checkForUpdates();
  await waitFor(promptShown, 'the prompt again');
  topDialog().press('LATER');
  await again;
  assert.ok(fakes.calls.length > fetchesBefore);
});

/** A start-up check offered an update (`mandatory` or not), held at its prompt; installs succeed. */
async function quietCheckAtPrompt(t, mandatory) {
  const fakes = installFakes(t, {
    commands: {
      fetch_remote_version_json: () => manifest({ mandatory }),
      download_and_run_installer: () => null,
    },
  });
  const { checkForUpdatesQuietly } = await loadPage();
  const check = checkForUpdatesQuietly();
  await waitFor(promptShown, 'the prompt');
  return { fakes, check };
}

test('a mandatory update installs whatever the answer', async (t) => {
  for (const answer of ['LATER', 'UPDATE NOW']) {
    const { fakes, check } = await quietCheckAtPrompt(t, true);
    const prompt = topDialog();
    prompt.overlay.click(); // outside the box: a mandatory prompt stays
    await turn();
    assert.equal(promptShown(), true, 'an outside click leaves a mandatory prompt open');
    prompt.press(answer);
    await check;
    const installs = fakes.calls.filter((c) => c.cmd === 'download_and_run_installer');
    assert.equal(installs.length, 1, answer);
    assert.equal(installs[0].args.silent, true, answer);
    // Success: the overlay stays while the program exits.
    assert.equal(overlays().at(-1).dataset.tessaryUpdateBusy, '1', answer);
  }
});

test('an update that is not mandatory is declined by LATER or a click outside', async (t) => {
  for (const decline of ['LATER', 'outside']) {
    const { fakes, check } = await quietCheckAtPrompt(t, false);
    if (decline === 'LATER') topDialog().press('LATER');
    else topDialog().overlay.click();
    await check;
    assert.equal(overlays().length, 0, decline);
    assert.equal(fakes.calls.some((c) => c.cmd === 'download_and_run_installer'), false, decline);
  }
});
