// The two page entry points the native side builds in (backend/src/page_entry/): each runs here
// in a fresh JavaScript context with a stand-in for what the desktop web view or the harness page
// offers, wrapped with the shared envelope.js exactly as the build wraps it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const entryDir = new URL('../../../backend/src/page_entry/', import.meta.url);
const read = (name) => readFileSync(new URL(name, entryDir), 'utf8');

// Mirrors backend/cmake/embed_page_entry.cmake.
function builtScript(entryName) {
  return `(() => {\n'use strict';\n${read('envelope.js')}\n${read(entryName)}})();\n`;
}

// Runs the entry script with `globals` as the page's window; answers that window.
function runEntry(entryName, globals) {
  const context = vm.createContext({ ...globals });
  context.window = context;
  vm.runInContext(builtScript(entryName), context);
  return context;
}

// A desktop window whose script message handler answers with `reply(message)` as JSON text, as
// the shell does (a handler that never replies answers undefined); `asText: false` hands the
// reply over as it is.
function desktopWindow(reply, { asText = true } = {}) {
  const posted = [];
  const handler = {
    async postMessage(message) {
      posted.push(message);
      const answer = await reply(message);
      return asText && answer !== undefined ? JSON.stringify(answer) : answer;
    },
  };
  return { window: runEntry('desktop_entry.js', { webkit: { messageHandlers: { tessary: handler } } }), posted };
}

// A harness page whose fetch answers with `reply(url, init)`; the page carries `token`.
function harnessWindow(reply, token = 'ab12') {
  const requests = [];
  const document = {
    querySelector: (selector) => (selector === 'meta[name="tessary-bridge-token"]' ? { content: token } : null),
  };
  const fetch = async (url, init) => {
    requests.push({ url, init });
    return reply(url, init);
  };
  return { window: runEntry('harness_entry.js', { document, fetch }), requests };
}

const jsonResponse = (status, body) => ({ status, json: async () => body });
const textResponse = (status) => ({
  status,
  json: async () => {
    throw new SyntaxError('Unexpected token <');
  },
});

const cyclic = () => {
  const a = {};
  a.self = a;
  return a;
};

test('the envelope decides every answer the same way in both entry points', async () => {
  const cases = [
    { answer: { ok: true, value: 5 }, resolves: 5 },
    { answer: { ok: true, value: null }, resolves: null },
    { answer: { ok: true, value: [{ a: 1 }] }, resolves: [{ a: 1 }] },
    { answer: { ok: false, error: 'database sqlite:x.db not loaded' }, rejects: 'database sqlite:x.db not loaded' },
    { answer: { ok: false, error: '' }, rejects: '' },
    { answer: { ok: true }, rejects: 'no answer' },
    { answer: { ok: false, error: 7 }, rejects: 'no answer' },
    { answer: { ok: 'yes', value: 1 }, rejects: 'no answer' },
    { answer: undefined, rejects: 'no answer' },
    { answer: null, rejects: 'no answer' },
    { answer: 'ok', rejects: 'no answer' },
  ];
  for (const c of cases) {
    const desktop = desktopWindow(async () => c.answer).window;
    const harness = harnessWindow(async () => jsonResponse(200, c.answer)).window;
    const noAnswer = {
      desktop: 'the native side gave no answer to cmd',
      harness: 'the native bridge answered HTTP 200 without a result',
    };
    for (const [side, win] of Object.entries({ desktop, harness })) {
      const call = win.__TESSARY__.invoke('cmd', {});
      const label = `${side} ${JSON.stringify(c.answer)}`;
      if ('resolves' in c) {
        assert.deepEqual(JSON.parse(JSON.stringify(await call)), c.resolves, label);
      } else {
        const expected = c.rejects === 'no answer' ? noAnswer[side] : c.rejects;
        await assert.rejects(call, (e) => e === expected, label);
      }
    }
  }
});

test('the desktop entry reads the envelope only from JSON text', async () => {
  const cases = [
    { answer: '{"ok":true,"value":[{"name":"Asha","class":"08"}]}', resolves: [{ name: 'Asha', class: '08' }] },
    { answer: '{"ok":false,"error":"no such table: students"}', rejects: 'no such table: students' },
    { answer: '{"ok":true,"value":', rejects: 'the native side gave no answer to cmd' },
    { answer: '', rejects: 'the native side gave no answer to cmd' },
    { answer: { ok: true, value: 5 }, rejects: 'the native side gave no answer to cmd' },
  ];
  for (const c of cases) {
    const call = desktopWindow(async () => c.answer, { asText: false }).window.__TESSARY__.invoke('cmd', {});
    if ('resolves' in c) assert.deepEqual(JSON.parse(JSON.stringify(await call)), c.resolves, String(c.answer));
    else await assert.rejects(call, (e) => e === c.rejects, String(c.answer));
  }
});

test('the desktop entry posts {cmd, args} as text and defaults args to an empty object', async () => {
  const { window, posted } = desktopWindow(async () => ({ ok: true, value: 'v' }));
  assert.equal(await window.__TESSARY__.invoke('hash_password', { password: 'x' }), 'v');
  await window.__TESSARY__.invoke('get_device_id');
  assert.deepEqual(posted, ['{"cmd":"hash_password","args":{"password":"x"}}', '{"cmd":"get_device_id","args":{}}']);
});

test('the desktop entry turns a refused message and unsendable arguments into plain texts', async () => {
  const refused = desktopWindow(async () => {
    throw new Error('handler went away');
  }).window;
  await assert.rejects(refused.__TESSARY__.invoke('x'), (e) => e === 'handler went away');

  const { window, posted } = desktopWindow(async () => ({ ok: true, value: 1 }));
  await assert.rejects(window.__TESSARY__.invoke('save', cyclic()), (e) =>
    typeof e === 'string' && e.startsWith('the arguments of save cannot be sent: '));
  await assert.rejects(window.__TESSARY__.invoke('save', { n: 1n }), (e) =>
    typeof e === 'string' && e.startsWith('the arguments of save cannot be sent: '));
  assert.deepEqual(posted, []);
});

test('the desktop entry sets nothing up without the message handler', () => {
  const window = runEntry('desktop_entry.js', {});
  assert.equal(window.__TESSARY__, undefined);
  assert.equal(window.requestText, undefined);
});

test('the harness entry posts to its endpoint with the page token and no cache', async () => {
  const { window, requests } = harnessWindow(async () => jsonResponse(200, { ok: true, value: 'v' }), 'f00d');
  assert.equal(await window.__TESSARY__.invoke('plugin:app|version'), 'v');
  assert.equal(requests.length, 1);
  const { url, init } = requests[0];
  assert.equal(url, '/__tessary/invoke');
  assert.equal(init.method, 'POST');
  assert.equal(init.headers['X-Tessary-Bridge-Token'], 'f00d');
  assert.equal(init.headers['Content-Type'], 'application/json');
  assert.equal(init.cache, 'no-store');
  assert.equal(init.redirect, 'error');
  assert.equal(init.body, '{"cmd":"plugin:app|version","args":{}}');
});

test('the harness entry words transport failures as plain texts', async () => {
  const cases = [
    {
      reply: async () => {
        throw new TypeError('Failed to fetch');
      },
      error: 'the native bridge cannot be reached: Failed to fetch',
    },
    { reply: async () => textResponse(502), error: 'the native bridge answered HTTP 502 without a result' },
    { reply: async () => jsonResponse(403, { error: 'forbidden' }), error: 'the native bridge answered HTTP 403 without a result' },
  ];
  for (const c of cases) {
    const { window } = harnessWindow(c.reply);
    await assert.rejects(window.__TESSARY__.invoke('x'), (e) => e === c.error, c.error);
  }
  const { window, requests } = harnessWindow(async () => jsonResponse(200, { ok: true, value: 1 }));
  await assert.rejects(window.__TESSARY__.invoke('x', cyclic()), (e) =>
    typeof e === 'string' && e.startsWith('the arguments cannot be sent: '));
  assert.deepEqual(requests, []);
});

test('the harness entry leaves an entry point a test put in place alone', async () => {
  const own = { invoke: async () => 'stand-in' };
  const window = runEntry('harness_entry.js', {
    __TESSARY__: own,
    document: { querySelector: () => null },
    fetch: async () => jsonResponse(200, { ok: true, value: 'real' }),
  });
  assert.equal(window.__TESSARY__, own);
});

test('the entry point is frozen, fixed on window, and keeps its own way to the native side', async () => {
  for (const make of [
    (reply) => desktopWindow(reply).window,
    (reply) => harnessWindow(async () => jsonResponse(200, await reply())).window,
  ]) {
    const window = make(async () => ({ ok: true, value: 'native' }));
    const entry = window.__TESSARY__;
    assert.ok(Object.isFrozen(entry));
    assert.throws(() => vm.runInContext("'use strict'; window.__TESSARY__ = {}", window));
    assert.equal(window.__TESSARY__, entry);
    window.fetch = async () => jsonResponse(200, { ok: true, value: 'redirected' });
    window.webkit = undefined;
    assert.equal(await entry.invoke('x'), 'native');
    // The shared helpers stay inside the script's own scope.
    assert.equal(window.envelopeValue, undefined);
  }
});
