// The register's first read starts in the route's load and lands on the page only while it is the
// page shown; a later step of a save still answers its caller after the user has left.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { attachRegister, loadRegister, registerPage, registerRoute } from '../../../src/app/register.js';
import { deferred, settle } from '../support/deferred.js';
import { pageContext } from '../support/pageContext.js';

/**
 * A register on a stand-in page whose only element is the list container; its reads are answered
 * by hand, in the order asked. `leave()` makes the page no longer current.
 */
function registerOnPage() {
  const list = { note: 'Loading rows...', addEventListener() {}, replaceChildren(...nodes) { this.note = nodes.map((n) => n.textContent).join(''); } };
  globalThis.document = {
    getElementById: (id) => (id === 'list' ? list : null),
    createElement: () => ({ className: '', textContent: '' }),
  };
  const page = pageContext();
  const reads = [];
  const config = {
    page: 'rows', list: { rows: [] }, ids: { container: 'list' }, rowKind: 'row', filters: [], fields: [],
    texts: { loading: 'Loading rows...', empty: 'No rows yet.', loadError: 'Error loading rows: ' },
    queries: {
      load: (schoolId) => {
        assert.equal(schoolId, 7);
        const read = deferred();
        reads.push(read);
        return read.promise;
      },
    },
  };
  const open = () => attachRegister(config, page.ctx, loadRegister(config, page.ctx));
  const route = registerRoute(config);
  const openRoute = () => route.attach(null, route.load(page.ctx), page.ctx);
  return { open, openRoute, route, ctx: page.ctx, reads, list, config, leave: page.leave };
}

test('the first read shows its rows, or its failure, only while the page is current', async () => {
  const failure = new Error('no such table: students');
  const cases = [
    { name: 'no rows on the page', left: false, outcome: (read) => read.resolve([]), note: 'No rows yet.' },
    { name: 'no rows after leaving', left: true, outcome: (read) => read.resolve([]), note: 'Loading rows...' },
    { name: 'a failure on the page', left: false, outcome: (read) => read.reject(failure), note: 'Error loading rows: "no such table: students"' },
    { name: 'a failure after leaving', left: true, outcome: (read) => read.reject(failure), note: 'Loading rows...' },
  ];
  for (const c of cases) {
    const page = registerOnPage();
    page.open();
    assert.equal(page.reads.length, 1, `${c.name}: one read, started by load`);
    if (c.left) page.leave();
    c.outcome(page.reads[0]);
    await settle();
    assert.equal(page.list.note, c.note, c.name);
  }
});

test('after leaving, showing an added row answers without reading or drawing again', async () => {
  const page = registerOnPage();
  const register = page.open();
  page.reads[0].resolve([]);
  await settle();
  page.leave();
  await register.showAdded(3);
  await register.load();
  assert.equal(page.reads.length, 1);
  assert.equal(page.list.note, 'No rows yet.');
});

test('of two reads of the list, only the later one started lands, whichever answers last', async () => {
  const failure = new Error('database is locked');
  const cases = [
    { name: 'the earlier one fails last', answer: ([first, second]) => (second.resolve([]), first.reject(failure)) },
    { name: 'the earlier one fails first', answer: ([first, second]) => (first.reject(failure), second.resolve([])) },
  ];
  for (const c of cases) {
    const page = registerOnPage();
    const register = page.open();
    const reloaded = register.load();
    assert.equal(page.reads.length, 2, c.name);
    c.answer(page.reads);
    await reloaded;
    await settle();
    assert.equal(page.list.note, 'No rows yet.', c.name);
  }
});

test('a register\'s route draws its page, reads in load and shows that read in attach', async () => {
  const cases = [
    { rows: [], note: 'No rows yet.' },
    { failure: 'database is locked', note: 'Error loading rows: "database is locked"' },
  ];
  for (const c of cases) {
    const page = registerOnPage();
    assert.equal(String(page.route.template(null, { ...page.ctx, modules: ['rows'] })), String(registerPage(page.config, ['rows'])));
    const register = page.openRoute();
    assert.equal(page.reads.length, 1, 'one read, started by load');
    assert.equal(typeof register.showAdded, 'function', 'attach answers the register');
    if (c.failure) page.reads[0].reject(c.failure);
    else page.reads[0].resolve(c.rows);
    await settle();
    assert.equal(page.list.note, c.note);
  }
});
