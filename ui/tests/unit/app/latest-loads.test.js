// A list's loads: only the latest one started draws, and only while the page is the one shown; a
// load begun after leaving reads nothing; every load answers its caller all the same, so a save
// that awaits its list's reload goes on.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { latestLoads } from '../../../src/app/latestLoads.js';
import { deferred, settle } from '../support/deferred.js';
import { pageContext } from '../support/pageContext.js';

/**
 * A list whose loads read once each (answered by hand) and record what they would draw or show
 * as a failure.
 */
function listOnPage() {
  const page = pageContext();
  const load = latestLoads(page.ctx);
  const drawn = [];
  const reads = [];
  const answered = [];
  const started = [];
  const start = (name) => {
    const read = deferred();
    reads.push(read);
    const done = load(async (shown) => {
      started.push(name);
      try {
        drawn.push(`${name}: ${await shown(read.promise)}`);
      } catch (error) {
        drawn.push(`${name} failed: ${error}`);
      }
    });
    done.then(() => answered.push(name), (error) => answered.push(`${name} rejected: ${error}`));
    return read;
  };
  return { start, drawn, reads, answered, started, leave: page.leave };
}

test('only the latest load draws, only on the page shown, and every load answers its caller', async () => {
  // Each case: what happens to the list, and what it draws. `leave` makes the page no longer current.
  const cases = [
    ['one load on the page', (l) => l.start('a').resolve('rows'), ['a: rows']],
    ['a failure on the page', (l) => l.start('a').reject('no such table: bills'), ['a failed: no such table: bills']],
    ['one load after leaving', (l) => { const a = l.start('a'); l.leave(); a.resolve('rows'); }, []],
    ['a failure after leaving', (l) => { const a = l.start('a'); l.leave(); a.reject('no such table: bills'); }, []],
    ['an earlier load answering last', (l) => { const a = l.start('a'); l.start('b').resolve('new rows'); a.resolve('old rows'); }, ['b: new rows']],
    ['an earlier load answering first', (l) => { const [a, b] = [l.start('a'), l.start('b')]; a.resolve('old rows'); b.resolve('new rows'); }, ['b: new rows']],
    ['an earlier load failing', (l) => { const a = l.start('a'); l.start('b').resolve('new rows'); a.reject('busy'); }, ['b: new rows']],
    ['a load begun after leaving', (l) => { l.leave(); l.start('a').resolve('rows'); }, [], []],
  ];
  for (const [name, run, drawn, started] of cases) {
    const list = listOnPage();
    run(list);
    await settle();
    const all = ['a', 'b'].slice(0, list.reads.length);
    assert.deepEqual(list.drawn, drawn, name);
    assert.deepEqual(list.answered.toSorted(), all, name);
    assert.deepEqual(list.started, started ?? all, name);
  }
});
test('a load of several reads stops at the first one that arrives after leaving, and answers', async () => {
  const page = pageContext();
  const load = latestLoads(page.ctx);
  const first = deferred();
  const rest = deferred();
  const drawn = [];
  const done = load(async (shown) => {
    drawn.push(await shown(first.promise));
    drawn.push(await shown(rest.promise));
  });
  first.resolve('first rows');
  await settle();
  page.leave();
  rest.resolve('the rest');
  await done;
  assert.deepEqual(drawn, ['first rows']);
});
