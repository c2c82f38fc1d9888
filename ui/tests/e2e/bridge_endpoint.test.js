// The harness's bridge endpoint serves only the page it served itself: its own Host and Origin
// and the per-run token, which only that page carries.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import net from 'node:net';

import { appConfig, isolatedHome, startHarness } from './fixture.js';

const ENDPOINT = '/__tessary/invoke';
const VERSION_CALL = JSON.stringify({ cmd: 'plugin:app|version' });

/** One raw HTTP request, so Host and Origin can be anything. */
function request(baseUrl, { method = 'GET', path = '/', headers = {}, body } = {}) {
  const url = new URL(baseUrl);
  return new Promise((done, failed) => {
    const req = http.request(
      { host: url.hostname, port: url.port, method, path, headers, setHost: !('Host' in headers) },
      (res) => {
        let text = '';
        res.setEncoding('utf8').on('data', (c) => (text += c));
        res.on('end', () => done({ status: res.statusCode, headers: res.headers, body: text }));
      },
    );
    req.on('error', failed);
    req.end(body);
  });
}

/** Sends `head` as the request's text and answers the status of the reply. With `holdBody` the
 * socket stays open without sending the body it announced, so only an answer given before any
 * body is read can arrive. */
function rawStatus(baseUrl, head) {
  const url = new URL(baseUrl);
  return new Promise((done, failed) => {
    const socket = net.connect(Number(url.port), url.hostname, () => socket.write(head));
    let text = '';
    socket.setEncoding('latin1');
    socket.on('data', (chunk) => {
      text += chunk;
      const line = text.match(/^HTTP\/1\.1 (\d{3})/);
      if (line) {
        socket.destroy();
        done({ status: Number(line[1]), text });
      }
    });
    socket.on('error', failed);
    socket.on('end', () => done({ status: 0, text }));
  });
}

async function tokenOf(baseUrl) {
  const page = await request(baseUrl);
  const match = page.body.match(/<meta name="tessary-bridge-token" content="([0-9a-f]+)"/);
  assert.ok(match, 'index.html carries the token');
  return match[1];
}

const runs = [];
before(async () => {
  for (let i = 0; i < 2; i++) {
    const home = isolatedHome();
    const harness = await startHarness(home);
    runs.push({ home, harness, token: await tokenOf(harness.baseUrl) });
  }
});
after(async () => {
  for (const run of runs) {
    await run.harness.stop();
    run.home.remove();
  }
});

test('bridge calls need this run’s token, Origin and Host', async () => {
  const [{ harness, token }, other] = runs;
  const { baseUrl, origin } = harness;
  const host = new URL(baseUrl).host;
  const good = { Origin: origin, 'X-Tessary-Bridge-Token': token, 'Content-Type': 'application/json' };
  const cases = [
    ['all three right', good, 200],
    ['no token', { ...good, 'X-Tessary-Bridge-Token': undefined }, 403],
    ['a wrong token of the same length', { ...good, 'X-Tessary-Bridge-Token': token.replace(/.$/, (c) => (c === '0' ? '1' : '0')) }, 403],
    ['a token prefix', { ...good, 'X-Tessary-Bridge-Token': token.slice(0, 32) }, 403],
    ['another run’s token', { ...good, 'X-Tessary-Bridge-Token': other.token }, 403],
    ['no Origin', { ...good, Origin: undefined }, 403],
    ['another origin', { ...good, Origin: 'http://evil.example' }, 403],
    ['the same port under localhost', { ...good, Origin: origin.replace('127.0.0.1', 'localhost') }, 403],
    ['a rebound host name', { ...good, Host: host.replace('127.0.0.1', 'evil.example') }, 403],
  ];
  for (const [name, raw, status] of cases) {
    const headers = Object.fromEntries(Object.entries(raw).filter(([, v]) => v !== undefined));
    const r = await request(baseUrl, { method: 'POST', path: ENDPOINT, headers, body: VERSION_CALL });
    assert.equal(r.status, status, name);
    if (status === 200) assert.deepEqual(JSON.parse(r.body), { ok: true, value: appConfig().version }, name);
    else assert.doesNotMatch(r.body, /"ok"/, name);
  }
  assert.notEqual(token, other.token, 'every run draws its own token');
});

test('the server answers only its own host name and known paths', async () => {
  const [{ harness, token }] = runs;
  const { baseUrl, origin } = harness;
  const host = new URL(baseUrl).host;
  const auth = { Origin: origin, 'X-Tessary-Bridge-Token': token };
  const cases = [
    ['the page', { path: '/' }, 200],
    ['the page under a rebound host name', { path: '/', headers: { Host: host.replace('127.0.0.1', 'evil.example') } }, 403],
    ['the entry script', { path: '/__tessary/bridge.js' }, 200],
    ['an unknown path', { path: '/nope.js' }, 404],
    ['a path outside the assets', { path: '/../../etc/passwd' }, 404],
    ['GET on the endpoint', { path: ENDPOINT, headers: auth }, 405],
    ['a body that is not a call', { method: 'POST', path: ENDPOINT, headers: auth, body: '{"args":{}}' }, 400],
    ['a body that is not JSON', { method: 'POST', path: ENDPOINT, headers: auth, body: 'cmd=x' }, 400],
  ];
  for (const [name, opts, status] of cases) {
    const r = await request(baseUrl, opts);
    assert.equal(r.status, status, name);
    assert.equal(r.headers['x-content-type-options'], 'nosniff', name);
    assert.ok(r.headers['content-security-policy'], name);
    if (status === 400) assert.equal(JSON.parse(r.body).ok, false, name);
  }
  const script = await request(baseUrl, { path: '/__tessary/bridge.js' });
  assert.match(script.headers['content-type'], /^text\/javascript/);
});

test('requests naming another target or two hosts, and oversized or unchecked bodies, are refused before any body is read', { timeout: 60000 }, async () => {
  const [{ harness, token }] = runs;
  const { baseUrl, origin } = harness;
  const host = new URL(baseUrl).host;
  const call = (headers) =>
    `POST ${ENDPOINT} HTTP/1.1\r\n${headers.join('\r\n')}\r\nContent-Type: application/json\r\n\r\n`;
  const good = [`Host: ${host}`, `Origin: ${origin}`, `X-Tessary-Bridge-Token: ${token}`];
  const cases = [
    ['the page under two Host headers', `GET / HTTP/1.1\r\nHost: ${host}\r\nHost: evil.example\r\n\r\n`, 403],
    ['the page under a doubled own Host', `GET / HTTP/1.1\r\nHost: ${host}\r\nHost: ${host}\r\n\r\n`, 403],
    ['the page by an absolute address elsewhere', `GET http://evil.example/ HTTP/1.1\r\nHost: ${host}\r\n\r\n`, 403],
    ['a call by an absolute address elsewhere', call(good).replace(ENDPOINT, `http://evil.example${ENDPOINT}`).replace('\r\n\r\n', '\r\nContent-Length: 10\r\n\r\n'), 403],
    // The body these announce never comes: only an answer made from the headers arrives.
    ['a wrong token with a body still to come', call([`Host: ${host}`, `Origin: ${origin}`, 'X-Tessary-Bridge-Token: 00', 'Content-Length: 100000']), 403],
    ['no Origin with a body still to come', call([`Host: ${host}`, `X-Tessary-Bridge-Token: ${token}`, 'Content-Length: 100000']), 403],
    ['a body over the cap', call([...good, 'Content-Length: 5000000000']), 413],
    ['a body of unstated length', call([...good, 'Transfer-Encoding: chunked']), 411],
  ];
  for (const [name, head, status] of cases) {
    const r = await rawStatus(baseUrl, head);
    assert.equal(r.status, status, `${name}: ${r.text.slice(0, 200)}`);
    assert.doesNotMatch(r.text, new RegExp(token), name);
  }
});

test('a call nested too deep is refused and the harness keeps answering', async () => {
  const [{ harness, token }] = runs;
  const headers = { Origin: harness.origin, 'X-Tessary-Bridge-Token': token, 'Content-Type': 'application/json' };
  const depth = 60000;
  const deep = `{"cmd":"plugin:app|version","args":{"x":${'['.repeat(depth)}${']'.repeat(depth)}}}`;
  const refused = await request(harness.baseUrl, { method: 'POST', path: ENDPOINT, headers, body: deep });
  assert.equal(refused.status, 400);
  assert.deepEqual(JSON.parse(refused.body), { ok: false, error: 'invalid request: nested deeper than 256 levels' });
  const after = await request(harness.baseUrl, { method: 'POST', path: ENDPOINT, headers, body: VERSION_CALL });
  assert.deepEqual(JSON.parse(after.body), { ok: true, value: appConfig().version });
});

test('the served page loads the entry script before its module script', async () => {
  const page = (await request(runs[0].harness.baseUrl)).body;
  const entry = page.indexOf('<script src="/__tessary/bridge.js"></script>');
  const token = page.indexOf('name="tessary-bridge-token"');
  const moduleScript = page.indexOf('<script type="module"');
  assert.ok(token >= 0 && entry > token && moduleScript > entry, page);
  assert.doesNotMatch(page, /<script>/, 'no inline script');
});
