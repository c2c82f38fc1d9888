// Drives the real program through WebKitWebDriver: the page from the embedded assets, the
// scheme's answers, the command bridge, the navigation and download policy, and the window.
// Started by webdriver.test.sh inside Xvfb with isolated folders.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { appDataDir, appPage as page, driveProgram, outputDir } from './driven_program.mjs';
import { until } from './school_steps.mjs';
import { freePort } from './webdriver_client.mjs';

const downloadDir = process.env.TESSARY_DOWNLOAD_DIR;
let session;
const program = driveProgram('webdriver', {
  async ready({ session: opened }) {
    session = opened;
    await session.navigate(page);
  },
});

test('the page is the embedded interface, in a secure context, with its stylesheet applied', async () => {
  assert.equal(await session.url(), page);
  const facts = await session.exec(`
    const sheet = document.querySelector('link[rel="stylesheet"]');
    const script = document.querySelector('script[type="module"][src]');
    const body = getComputedStyle(document.body);
    return {
      app: document.querySelectorAll('#app').length,
      secure: isSecureContext,
      origin: location.origin,
      subtle: typeof crypto.subtle?.digest,
      script: script?.src ?? null,
      cssHref: sheet?.href ?? null,
      cssRules: sheet?.sheet ? sheet.sheet.cssRules.length : -1,
      bodyMargin: body.marginTop,
      bodyBackground: body.backgroundColor,
      csp: document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.content ?? null,
    };`);
  assert.equal(facts.app, 1, 'one #app element');
  assert.equal(facts.secure, true, 'isSecureContext');
  assert.equal(facts.origin, 'tessary://localhost');
  assert.equal(facts.subtle, 'function', 'crypto.subtle is available');
  assert.match(facts.script ?? '', /^tessary:\/\/localhost\/assets\/index-[^/]+\.js$/);
  assert.match(facts.cssHref ?? '', /^tessary:\/\/localhost\/assets\/index-[^/]+\.css$/);
  // A stylesheet refused for its type (nosniff) leaves no rules and the browser's own body style.
  assert.ok(facts.cssRules > 0, `stylesheet parsed (rules: ${facts.cssRules})`);
  assert.ok(facts.bodyMargin !== '8px' || facts.bodyBackground !== 'rgba(0, 0, 0, 0)',
    `body keeps the browser's default style: margin ${facts.bodyMargin}, background ${facts.bodyBackground}`);
  assert.match(facts.csp ?? '', /^default-src 'self' ipc: ipc:\/\/localhost;/);
});

test('the scheme answers with status, type and policy headers', async () => {
  const answers = await session.execAsync(`
    const done = arguments[arguments.length - 1];
    const css = document.querySelector('link[rel="stylesheet"]').href;
    const js = document.querySelector('script[type="module"][src]').src;
    const ask = async (url) => {
      const r = await fetch(url);
      return { url, status: r.status, type: r.headers.get('content-type'),
               nosniff: r.headers.get('x-content-type-options'), csp: r.headers.get('content-security-policy') };
    };
    Promise.all(['/no/such/file.js', css, js, '/'].map(ask)).then(done, (e) => done(String(e)));`);
  assert.ok(Array.isArray(answers), `fetch failed: ${answers}`);
  const [missing, css, js, root] = answers;
  assert.equal(missing.status, 404, 'an unknown key answers 404, not a network error');
  assert.equal(css.status, 200);
  assert.match(css.type, /^text\/css/);
  assert.match(js.type, /^text\/javascript/);
  assert.match(root.type, /^text\/html/);
  for (const a of answers) {
    assert.equal(a.nosniff, 'nosniff', `nosniff on ${a.url}`);
    assert.match(a.csp ?? '', /^default-src 'self'/, `policy header on ${a.url}`);
  }
});

test('commands resolve with their value and reject with the plain error text', async () => {
  const cases = [
    { cmd: 'plugin:app|version', ok: true, value: '1.3.4' },
    { cmd: 'nope', ok: false, error: 'Command nope not found' },
    { cmd: 'Hash_Password', args: { password: 'x' }, ok: false, error: 'Command Hash_Password not found' },
    { cmd: 'plugin:fs|read_text_file', args: { path: '/etc/hostname' }, ok: false, match: /plugin:fs\|read_text_file.*not allowed/ },
    {
      cmd: 'hash_password', args: {}, ok: false,
      error: 'invalid args `password` for command `hash_password`: command hash_password missing required key password',
    },
  ];
  for (const c of cases) {
    const answer = await session.invoke(c.cmd, c.args);
    assert.equal(answer.ok, c.ok, `${c.cmd}: ${JSON.stringify(answer)}`);
    if (c.ok) {
      assert.deepEqual(answer.value, c.value, c.cmd);
    } else {
      assert.equal(answer.type, 'string', `${c.cmd} rejects with a string, not an Error`);
      if (c.error) assert.equal(answer.error, c.error);
      if (c.match) assert.match(answer.error, c.match);
    }
  }

  // Text with non-ASCII characters survives both ways.
  const password = 'päss — wörd ✓ 🔑';
  const hashed = await session.invoke('hash_password', { password });
  assert.equal(hashed.ok, true, JSON.stringify(hashed));
  assert.match(hashed.value, /^\$2b\$12\$.{53}$/);
  const verified = await session.invoke('verify_password', { password, hash: hashed.value });
  assert.deepEqual(verified, { ok: true, value: true });
  const wrong = await session.invoke('verify_password', { password: 'pass', hash: hashed.value });
  assert.deepEqual(wrong, { ok: true, value: false });
});

test('the entry point cannot be replaced, and raw messages that are not requests get an error', async () => {
  const result = await session.execAsync(`
    const done = arguments[arguments.length - 1];
    const original = window.__TESSARY__;
    try { window.__TESSARY__ = { invoke: () => Promise.resolve('fake') }; } catch (e) {}
    try { window.__TESSARY__.invoke = () => Promise.resolve('fake'); } catch (e) {}
    const post = (m) => window.webkit.messageHandlers.tessary.postMessage(m);
    Promise.all([post('not json'), post({ cmd: 'plugin:app|version' }), post('{"args":{}}'), post('[1,2]')])
      // The shell answers each envelope as JSON text.
      .then((raw) => done({ same: window.__TESSARY__ === original, frozen: Object.isFrozen(original), raw: raw.map((text) => JSON.parse(text)) }),
            (e) => done({ failed: String(e) }));`);
  assert.equal(result.failed, undefined, result.failed);
  assert.equal(result.same, true, 'window.__TESSARY__ was replaced');
  assert.equal(result.frozen, true, 'window.__TESSARY__ is not frozen');
  for (const answer of result.raw) {
    assert.equal(answer.ok, false, JSON.stringify(answer));
    assert.equal(typeof answer.error, 'string');
  }
});

test('navigation stays on the app; new windows are refused', async () => {
  // Own pages may be opened (the control for the refusals below).
  await session.exec(`location.href = '/index.html?again';`);
  await until('the app page to reload', async () => (await session.url()) === `${page}?again`, 10);

  // WebKit itself refuses file: addresses and well-known ports, so the web address is a free
  // local port, which only this program's policy keeps the view from opening.
  const closedPort = await freePort();
  for (const target of [`http://127.0.0.1:${closedPort}/`, 'tessary://elsewhere/index.html', 'file:///etc/hostname']) {
    await session.exec('location.href = arguments[0];', [target]);
    await sleep(500);  // a refused navigation leaves no trace to wait for
    assert.equal(await session.url(), `${page}?again`, `navigated to ${target}`);
  }
  const opened = await session.exec(`return window.open('/index.html') === null;`);
  assert.equal(opened, true, 'window.open gave a window');
  assert.deepEqual(await session.invoke('plugin:app|version'), { ok: true, value: '1.3.4' });
});

test('a page that is not the app gets the entry point but no answers', async () => {
  await session.navigate('about:blank');
  const answer = await session.invoke('plugin:app|version');
  assert.equal(answer.ok, false, JSON.stringify(answer));
  assert.equal(answer.type, 'string');
  await session.navigate(page);
  assert.deepEqual(await session.invoke('plugin:app|version'), { ok: true, value: '1.3.4' });
});

test('downloads land in the download folder under a cleaned name, never overwriting', async () => {
  const click = `
    const [name, text] = arguments;
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();`;
  await session.exec(click, ['../../escape.json', '{"n":1}']);
  await until('the first download', () => readdirSync(downloadDir).filter((f) => f.endsWith('.json')).length === 1, 10);
  await session.exec(click, ['../../escape.json', '{"n":2}']);
  await until('the second download', () => readdirSync(downloadDir).filter((f) => f.endsWith('.json')).length === 2, 10);

  const files = readdirSync(downloadDir).filter((f) => f.endsWith('.json')).sort();
  assert.deepEqual(files, ['escape (1).json', 'escape.json']);
  const contents = files.map((f) => readFileSync(join(downloadDir, f), 'utf8')).sort();
  assert.deepEqual(contents, ['{"n":1}', '{"n":2}'], 'the second download replaced the first');
  assert.equal(existsSync(join(downloadDir, '..', '..', 'escape.json')), false, 'a download left its folder');
});

test('the first database load creates and migrates tessary.db; a reply after navigation does no harm', async () => {
  const loaded = await session.invoke('plugin:sql|load', { db: 'sqlite:tessary.db' });
  assert.deepEqual(loaded, { ok: true, value: 'sqlite:tessary.db' });
  assert.ok(existsSync(join(appDataDir(), 'tessary.db')), 'tessary.db is not in the application-data folder');
  // The web view keeps its own data elsewhere: this folder holds only the school's files and the
  // running copy's lock and socket.
  const schoolFiles = /^(tessary\.db(-journal|-wal|-shm)?|tessary_device_id\.txt|cloud-backups|instance\.(lock|sock))$/;
  assert.deepEqual(readdirSync(appDataDir()).filter((f) => !schoolFiles.test(f)), []);
  const versions = await session.invoke('plugin:sql|select', {
    db: 'sqlite:tessary.db', query: 'SELECT COUNT(*) AS n FROM applied_migrations', values: [],
  });
  assert.deepEqual(versions, { ok: true, value: [{ n: 16 }] });

  // A slow query answered from the database's worker after the page has reloaded.
  await session.exec(`
    window.__TESSARY__.invoke('plugin:sql|select', { db: 'sqlite:tessary.db', values: [],
      query: 'WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000000) SELECT COUNT(*) AS n FROM c' })
      .catch(() => {});
    setTimeout(() => location.reload(), 0);`);
  await sleep(1500);
  assert.deepEqual(await session.invoke('plugin:app|version'), { ok: true, value: '1.3.4' });
});

test('the window is 1280×800 and a screenshot is taken', async () => {
  await session.navigate(page);
  const rect = await session.windowRect();
  assert.equal(rect.width, 1280);
  assert.equal(rect.height, 800);
  const png = await session.screenshot();
  assert.equal(png.subarray(1, 4).toString(), 'PNG');
  writeFileSync(join(outputDir, 'webdriver.png'), png);
});

test('the program logged no critical GLib, GTK or WebKit errors', () => {
  assert.deepEqual(program.criticalLines(), []);
});
