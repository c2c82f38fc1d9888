// The desks' one guarded list read: the route's first read and every reload land on the page only
// while it is the page shown and no later read overtook them.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { operationsDesk } from '../../../src/app/operations.js';
import { deferred, settle } from '../support/deferred.js';
import { installFakes, topDialog, waitForDialog } from '../support/updateFakes.js';

/** A list container as the desk uses it: what was last put into it, as text. */
function container(id) {
  return { id, note: 'Loading...', replaceChildren(...nodes) { this.note = nodes.map((n) => n.textContent).join(''); } };
}

/**
 * A desk of two lists on a stand-in page: its reads are answered by hand, in the order asked.
 * `leave()` makes the page no longer current.
 */
function deskOnPage() {
  const lists = { one: container('one'), two: container('two') };
  globalThis.document = {
    getElementById: (id) => lists[id] ?? null,
    createElement: () => ({ className: '', textContent: '' }),
  };
  let current = true;
  const reads = [];
  const ctx = { schoolId: 7, isCurrent: () => current };
  const desk = operationsDesk({
    page: 'desk', caption: 'DESK', heading: 'Desk', line: '', buttons: [], dialogs: [],
    lists: [{ id: 'one', caption: 'ONE' }, { id: 'two', caption: 'TWO' }],
    read: (given) => {
      assert.equal(given, ctx);
      const read = deferred();
      reads.push(read);
      return read.promise;
    },
  });
  const shown = [];
  const open = () => desk.attach(ctx, desk.load(ctx), { show: (results, containers) => shown.push([results, containers.map((c) => c.id)]) });
  return { open, reads, shown, lists, leave: () => (current = false) };
}

test('the first read fills the lists, or shows its failure in the first, only while the page is current', async () => {
  const failure = new Error('no such table: lms_assignments');
  const cases = [
    { name: 'rows on the page', left: false, outcome: (read) => read.resolve([['Tea'], []]), shown: [[[['Tea'], []], ['one', 'two']]], note: 'Loading...' },
    { name: 'rows after leaving', left: true, outcome: (read) => read.resolve([['Tea'], []]), shown: [], note: 'Loading...' },
    { name: 'a failure on the page', left: false, outcome: (read) => read.reject(failure), shown: [], note: '"no such table: lms_assignments"' },
    { name: 'a failure after leaving', left: true, outcome: (read) => read.reject(failure), shown: [], note: 'Loading...' },
  ];
  for (const c of cases) {
    const desk = deskOnPage();
    desk.open();
    assert.equal(desk.reads.length, 1, `${c.name}: one read, started by load`);
    if (c.left) desk.leave();
    c.outcome(desk.reads[0]);
    await settle();
    assert.deepEqual(desk.shown, c.shown, c.name);
    assert.equal(desk.lists.one.note, c.note, c.name);
    assert.equal(desk.lists.two.note, 'Loading...', c.name);
  }
});

test('a reload shows only the latest read and only on the page, and answers its caller in any case', async () => {
  const desk = deskOnPage();
  const ops = desk.open();
  const overtaken = ops.reload();
  const latest = ops.reload();
  // The first read and the first reload arrive after the second reload was asked for.
  desk.reads[2].resolve([['latest'], []]);
  desk.reads[1].resolve([['overtaken'], []]);
  desk.reads[0].resolve([['first'], []]);
  assert.deepEqual(await overtaken, [['overtaken'], []]);
  assert.deepEqual(await latest, [['latest'], []]);
  await settle();
  assert.deepEqual(desk.shown.map(([results]) => results[0][0]), ['latest']);

  const late = ops.reload();
  desk.leave();
  desk.reads[3].resolve([['late'], []]);
  assert.deepEqual(await late, [['late'], []], 'a save after the read still gets its rows');
  assert.equal(await ops.reload(), null, 'off the page nothing is read');
  assert.equal(desk.reads.length, 4);
  assert.deepEqual(desk.shown.map(([results]) => results[0][0]), ['latest']);
});

test('a failed reload answers null to its caller; its failure stands in the first list only when it is the latest read on the page', async () => {
  const failure = (table) => new Error(`no such table: ${table}`);
  // Each case: what happens after the first read drew its rows, what the callers get, and what the first list shows.
  const cases = [
    {
      name: 'one failed reload',
      run: (desk, ops) => {
        const reload = ops.reload();
        desk.reads[1].reject(failure('canteen_items'));
        return [reload];
      },
      answers: [null],
      note: '"no such table: canteen_items"',
    },
    {
      name: 'a failed reload overtaken by one that read rows',
      run: (desk, ops) => {
        const reloads = [ops.reload(), ops.reload()];
        desk.reads[2].resolve([['latest'], []]);
        desk.reads[1].reject(failure('canteen_items'));
        return reloads;
      },
      answers: [null, [['latest'], []]],
      note: 'Loading...',
    },
    {
      name: 'a failed reload after leaving',
      run: (desk, ops) => {
        const reload = ops.reload();
        desk.leave();
        desk.reads[1].reject(failure('canteen_items'));
        return [reload];
      },
      answers: [null],
      note: 'Loading...',
    },
  ];
  for (const c of cases) {
    const desk = deskOnPage();
    const ops = desk.open();
    desk.reads[0].resolve([['first'], []]);
    await settle();
    const answers = await Promise.all(c.run(desk, ops));
    await settle();
    assert.deepEqual(answers, c.answers, c.name);
    assert.equal(desk.lists.one.note, c.note, c.name);
    assert.equal(desk.lists.two.note, 'Loading...', c.name);
  }
});

test('a first read whose render was overtaken before drawing fails without an unhandled rejection', async () => {
  const desk = operationsDesk({
    page: 'desk', caption: 'DESK', heading: 'Desk', line: '', buttons: [], dialogs: [], lists: [{ id: 'one' }],
    read: async () => {
      throw new Error('no such table: gate_logs');
    },
  });
  const unhandled = [];
  const onUnhandled = (reason) => unhandled.push(reason);
  process.on('unhandledRejection', onUnhandled);
  try {
    const data = desk.load({ schoolId: 7 });
    await settle();
    await assert.rejects(data.lists, /gate_logs/);
  } finally {
    process.off('unhandledRejection', onUnhandled);
  }
  assert.deepEqual(unhandled, []);
});

test('a dialog write closes the dialog once it lands; a failed one shows "ERROR: " and its text and keeps the dialog open', async (t) => {
  const cases = [
    { what: 'landed', write: async () => ({ rowsAffected: 1 }), saved: true, message: null },
    { what: 'refused', write: () => Promise.reject('UNIQUE constraint failed: library_books.isbn'), saved: false, message: 'ERROR: "UNIQUE constraint failed: library_books.isbn"' },
    { what: 'thrown', write: async () => { throw new Error('bridge gone'); }, saved: false, message: 'ERROR: "bridge gone"' },
  ];
  installFakes(t, { bridge: false });
  for (const { what, write, saved, message } of cases) {
    document.body.children = [];
    const overlay = document.createElement('div');
    overlay.id = 'addOverlay';
    overlay.hidden = false;
    const list = document.createElement('div');
    list.id = 'one';
    document.body.append(overlay, list);
    const ctx = { schoolId: 7, isCurrent: () => true };
    const desk = operationsDesk({
      page: 'desk', caption: 'DESK', heading: 'Desk', line: '', buttons: [], dialogs: [], lists: [{ id: 'one' }], read: async () => [[]],
    });
    const ops = desk.attach(ctx, desk.load(ctx), { show: () => {} });
    const saving = ops.saveAndClose('addOverlay', write);
    if (message !== null) {
      const dialog = await waitForDialog(message);
      assert.equal(dialog.message, message, what);
      assert.equal(dialog.kind, 'error', what);
      dialog.press('ACKNOWLEDGE');
    }
    assert.equal(await saving, saved, what);
    assert.equal(overlay.hidden, saved, `${what}: the dialog is closed only after a write that landed`);
    if (message === null) assert.equal(topDialog(), null, what);

    // A refusal before any write: the text as an error, answered once it is closed.
    let refused = false;
    const refusing = ops.refuse('Title <required>.').then(() => (refused = true));
    const refusal = await waitForDialog('Title <required>.');
    assert.equal(refusal.kind, 'error', what);
    assert.equal(refused, false, what);
    refusal.press('ACKNOWLEDGE');
    await refusing;
  }
});
