// The route table and its registration: mistakes in the table show at start-up.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { html } from '../../src/app/dom.js';
import { moduleIds } from '../../src/app/modules.js';

let fresh = 0;
/** A router without registered routes. */
function importRouter() {
  fresh += 1;
  return import(`../../src/app/router.js?run=${fresh}`);
}

const page = { template: () => '<main></main>', attach() {} };

test('registerRoute refuses a taken route and malformed entries', async () => {
  const { registerRoute, hasRoute } = await importRouter();
  registerRoute('dashboard', page);
  assert.equal(hasRoute('dashboard'), true);
  assert.equal(hasRoute('students'), false);

  const refused = [
    ['dashboard', page, /already registered/],
    ['', page, /non-empty/],
    [undefined, page, /non-empty/],
    ['students', {}, /template function/],
    ['students', { template: '<main></main>' }, /template function/],
    ['students', { template: () => '', attach: 'wire' }, /attach must be a function/],
    ['students', { template: () => '', load: {} }, /load must be a function/],
    ['students', { template: () => '', leave: 'stop' }, /leave must be a function/],
    ['students', null, /template function/],
  ];
  for (const [route, entry, message] of refused) {
    assert.throws(() => registerRoute(route, entry), message, `${route} ${JSON.stringify(entry)}`);
  }
  assert.equal(hasRoute('students'), false);
});

test('the route table registers cleanly and names only the program\'s routes', async () => {
  const { registerRoutes, hasRoute } = await importRouter();
  const { routeTable } = await import('../../src/app/modules.js');
  const programRoutes = new Set([
    ...moduleIds,
    'login',
    'register_school',
    'sim_science',
    'sim_circulation',
    'sim_maths',
    'sim_english',
  ]);
  registerRoutes(routeTable);
  for (const route of Object.keys(routeTable)) {
    assert.ok(programRoutes.has(route), `unknown route ${route}`);
    assert.equal(hasRoute(route), true, route);
  }
});

test('opening a route the table lacks changes nothing', async () => {
  const { openRoute, renderRoute, renderToken } = await importRouter();
  const token = renderToken();
  const warn = console.warn;
  console.warn = () => {};
  try {
    // No document exists here: an unknown route must return before touching one.
    openRoute('nowhere');
    await renderRoute('nowhere');
  } finally {
    console.warn = warn;
  }
  assert.equal(renderToken(), token);
});

test('a drawn page\'s leave runs once when any page replaces it, even when it fails; a template of plain text replaces none', async () => {
  const { registerRoute, renderRoute } = await importRouter();
  const root = { innerHTML: '' };
  const previous = globalThis.document;
  globalThis.document = { getElementById: (id) => (id === 'app' ? root : null) };
  const left = [];
  const leaving = (name, fail = false) => ({
    template: () => html`<main>${name}</main>`,
    leave() {
      left.push(`${name} left, ${root.innerHTML} still shown`);
      if (fail) throw new Error('stuck');
    },
  });
  registerRoute('lab', leaving('lab'));
  registerRoute('broken', leaving('broken', true));
  registerRoute('plain', { template: () => html`<main>plain</main>` });
  registerRoute('text', { template: () => '<main>text</main>' });
  registerRoute('lazy', async () => leaving('lazy'));
  const error = console.error;
  console.error = () => {};
  try {
    for (const route of ['lab', 'lab', 'plain', 'lazy', 'broken', 'lab', 'plain', 'lab', 'text']) await renderRoute(route);
  } finally {
    console.error = error;
    globalThis.document = previous;
  }
  assert.deepEqual(left, [
    'lab left, <main>lab</main> still shown',
    'lab left, <main>lab</main> still shown',
    'lazy left, <main>lazy</main> still shown',
    'broken left, <main>broken</main> still shown',
    'lab left, <main>lab</main> still shown',
  ]);
  assert.equal(root.innerHTML, '<main>lab</main>', 'the page before the plain-text template stays');
});

/** Runs `body` with a page root `app` in a stand-in document; answers the root. */
async function withPageRoot(body) {
  const root = { innerHTML: '' };
  const previous = globalThis.document;
  globalThis.document = { getElementById: (id) => (id === 'app' ? root : null) };
  try {
    await body(root);
  } finally {
    globalThis.document = previous;
  }
}

/** Lets every settled promise run its reactions. */
const settle = () => new Promise((resolve) => setImmediate(resolve));

test('ctx.when passes a late outcome on only while its page is current, and drops it otherwise', async () => {
  const { registerRoute, renderRoute } = await importRouter();
  const { endSession } = await import('../../src/app/session.js');
  let ctx;
  registerRoute('desk', { template: () => html`<main>desk</main>`, attach: (root, data, given) => (ctx = given) });
  registerRoute('other', { template: () => html`<main>other</main>` });
  const cases = [
    { name: 'still current', before: () => {}, outcome: 'value', seen: 'delivered 42' },
    { name: 'a later render', before: () => renderRoute('other'), outcome: 'value', seen: 'nothing' },
    { name: 'the same page drawn again', before: () => renderRoute('desk'), outcome: 'value', seen: 'nothing' },
    { name: 'a sign-out', before: () => endSession(), outcome: 'value', seen: 'nothing' },
    { name: 'a rejection while current', before: () => {}, outcome: 'error', seen: 'rejected late' },
    { name: 'a rejection after a later render', before: () => renderRoute('other'), outcome: 'error', seen: 'nothing' },
    { name: 'a rejection after a sign-out', before: () => endSession(), outcome: 'error', seen: 'nothing' },
  ];
  const unhandled = [];
  const onUnhandled = (reason) => unhandled.push(reason);
  process.on('unhandledRejection', onUnhandled);
  try {
    await withPageRoot(async () => {
      for (const c of cases) {
        await renderRoute('desk');
        let settleWork;
        const work = new Promise((resolve, reject) => (settleWork = c.outcome === 'value' ? () => resolve(42) : () => reject(new Error('late'))));
        let seen = 'nothing';
        ctx.when(work).then((value) => (seen = `delivered ${value}`), (error) => (seen = `rejected ${error.message}`));
        await c.before();
        settleWork();
        await settle();
        assert.equal(seen, c.seen, c.name);
      }
    });
  } finally {
    process.off('unhandledRejection', onUnhandled);
  }
  assert.deepEqual(unhandled, []);
});

test('a load that answers at once is drawn without waiting, its pending reads handed to the page as they are', async () => {
  const { registerRoute, renderRoute } = await importRouter();
  let finishRead;
  const read = new Promise((resolve) => (finishRead = resolve));
  const filled = [];
  registerRoute('desk', {
    load: () => ({ rows: read }),
    template: (data) => html`<main>${data.rows === read ? 'Loading...' : 'not the read'}</main>`,
    attach: async (root, data, ctx) => filled.push(await ctx.when(data.rows)),
  });
  registerRoute('waits', { load: async () => ({ rows: ['Tea'] }), template: (data) => html`<main>${data.rows}</main>` });
  await withPageRoot(async (root) => {
    const rendering = renderRoute('desk');
    assert.equal(root.innerHTML, '<main>Loading...</main>', 'drawn before the render yields');
    finishRead(['Tea', 'Coffee']);
    await rendering;
    assert.deepEqual(filled, [['Tea', 'Coffee']]);

    // An async load is waited for: the page stays as it was until its data is there.
    const waiting = renderRoute('waits');
    assert.equal(root.innerHTML, '<main>Loading...</main>');
    await waiting;
    assert.equal(root.innerHTML, '<main>Tea</main>');
  });
});
