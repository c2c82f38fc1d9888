// The interface served by the harness, and the command bridge as the page sees it.
import assert from 'node:assert/strict';

import { runHarness, useApp } from './fixture.js';

const app = useApp({ open: false });

app.test('the page loads from the embedded assets with the policy headers', async ({ page, config }) => {
  const styleResponses = [];
  const pageErrors = [];
  page.on('response', (r) => r.url().endsWith('.css') && styleResponses.push(r));
  page.on('pageerror', (e) => pageErrors.push(e.message));
  page.on('console', (m) => /Content Security Policy/.test(m.text()) && pageErrors.push(m.text()));

  const response = await page.goto(app.baseUrl, { waitUntil: 'load' });
  const headers = response.headers();
  assert.equal(response.status(), 200);
  assert.match(headers['content-type'], /^text\/html/);
  assert.equal(headers['content-security-policy'], config.csp);
  assert.equal(headers['x-content-type-options'], 'nosniff');

  // The module script ran: the start-up marked or filled the page root.
  await page.waitForFunction(() => {
    const root = document.getElementById('app');
    return root && (root.childElementCount > 0 || root.dataset.ready === '1');
  });
  // The stylesheet arrived as CSS under nosniff and its theme tokens apply.
  assert.equal(styleResponses.length, 1);
  assert.match(styleResponses[0].headers()['content-type'], /^text\/css/);
  assert.equal(styleResponses[0].headers()['x-content-type-options'], 'nosniff');
  const accent = await page.evaluate(() =>
    getComputedStyle(document.documentElement).getPropertyValue('--primary-container').trim().toLowerCase(),
  );
  assert.equal(accent, '#00f2ff');
  assert.deepEqual(pageErrors, []);
  assert.equal(await page.evaluate(() => typeof window.__TESSARY__?.invoke), 'function');
});

app.test('invokeCommand resolves with values and rejects with the plain error text', async () => {
  const cliError = (cmd, args) => JSON.parse(runHarness(['call', cmd, JSON.stringify(args ?? {})]).stdout).error;
  const cases = [
    { cmd: 'plugin:app|version', want: { ok: true, value: app.config.version } },
    { cmd: 'nope', want: { ok: false, error: 'Command nope not found', type: 'string' } },
    {
      cmd: 'hash_password',
      args: {},
      want: {
        ok: false,
        error: 'invalid args `password` for command `hash_password`: command hash_password missing required key password',
        type: 'string',
      },
    },
    // Refused by the capability: the page gets exactly the core's text, as a string.
    { cmd: 'plugin:fs|read_text_file', args: { path: '/etc/passwd' }, want: 'refused' },
    { cmd: 'verify_password', args: { password: 'x', hash: 'abc' }, want: { ok: false, error: 'Invalid hash: abc', type: 'string' } },
  ];
  for (const { cmd, args, want } of cases) {
    const got = await app.invoke(cmd, args);
    if (want === 'refused') {
      assert.deepEqual(got, { ok: false, error: cliError(cmd, args), type: 'string' }, cmd);
      assert.match(got.error, /not allowed/, cmd);
    } else {
      assert.deepEqual(got, want, cmd);
    }
  }
  const hash = await app.invoke('hash_password', { password: 'abcdef' });
  assert.equal(hash.ok, true);
  assert.deepEqual(await app.invoke('verify_password', { password: 'abcdef', hash: hash.value }), { ok: true, value: true });
});

app.test('the entry point rejects with a plain string when no envelope comes back', async ({ page }) => {
  const endpoint = `${app.harness.origin}/__tessary/invoke`;
  const failures = [
    ['an HTML error page', (route) => route.fulfill({ status: 502, contentType: 'text/html', body: '<h1>Bad Gateway</h1>' })],
    ['JSON that is no envelope', (route) => route.fulfill({ status: 200, contentType: 'application/json', body: '{"value":1}' })],
    ['a failed connection', (route) => route.abort('connectionrefused')],
  ];
  for (const [name, handler] of failures) {
    await page.route(endpoint, handler);
    const got = await app.invoke('plugin:app|version');
    await page.unroute(endpoint, handler);
    assert.equal(got.ok, false, name);
    assert.equal(got.type, 'string', name);
    assert.ok(got.error.length > 0, name);
  }
  assert.deepEqual(await app.invoke('plugin:app|version'), { ok: true, value: app.config.version });
});

app.test('the update site is the stand-in: version.json answers, nothing else leaves', async ({ page, config }, t) => {
  const saved = app.updateSite.manifest;
  app.updateSite.manifest = { version: '9.9.9', downloadUrl: config.updateSite.defaultDownloadUrl };
  t.after(() => (app.updateSite.manifest = saved));
  const got = await page.evaluate(async ({ manifestUrl, host }) => {
    const get = await fetch(`${manifestUrl}?t=1`, { cache: 'no-store' });
    await fetch(`${manifestUrl}?t=2`, { method: 'HEAD', mode: 'no-cors', cache: 'no-store' });
    let other = 'reached';
    await fetch(`https://${host}/downloads/x.exe`).catch(() => (other = 'blocked'));
    return { status: get.status, manifest: await get.json(), other };
  }, { manifestUrl: config.updateSite.manifestUrl, host: config.updateSite.host });
  assert.deepEqual(got, { status: 200, manifest: app.updateSite.manifest, other: 'blocked' });
  const ours = app.updateSite.requests.filter((r) => /\?t=[12]$/.test(r.url));
  assert.deepEqual(ours.map((r) => r.method), ['GET', 'HEAD']);
});
