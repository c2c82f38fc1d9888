// The console's lists draw a read only while the page is shown and no later read of the same list
// began, whichever answers last; a caller awaiting a redraw is answered in any case.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { principalLists } from '../../../src/features/principal/lists.js';
import { deferred, settle } from '../support/deferred.js';
import { pageContext } from '../support/pageContext.js';

/** An element that keeps what was last put into it, as text or markup. */
function element() {
  return {
    shown: 'Loading...',
    set innerHTML(markup) {
      this.shown = markup;
    },
    replaceChildren(...nodes) {
      this.shown = nodes.map((n) => n.textContent).join('');
    },
  };
}

/** The console's lists on a stand-in page. */
function listsOnPage() {
  const elements = { staffListContainer: element(), teacherAssignContainer: element(), taTeacherId: element() };
  globalThis.document = { getElementById: (id) => elements[id] ?? null, createElement: () => ({ className: '', textContent: '' }) };
  const page = pageContext();
  const state = {};
  return { lists: principalLists(page.ctx, state), staff: elements.staffListContainer, state, leave: page.leave };
}

const staffRow = (name) => ({ id: 1, full_name: name, username: 'u', role: 'teacher', permissions_json: null, status: 'active' });

test('a staff read lands only while it is the latest one and the page is shown', async (t) => {
  t.after(() => delete globalThis.document);
  const cases = [
    ['the later read answers last', ([a, b]) => (a.resolve([staffRow('Old Name')]), b.resolve([staffRow('New Name')])), 'New Name'],
    ['the earlier read answers last', ([a, b]) => (b.resolve([staffRow('New Name')]), a.resolve([staffRow('Old Name')])), 'New Name'],
    ['the earlier read fails last', ([a, b]) => (b.resolve([staffRow('New Name')]), a.reject('database is locked')), 'New Name'],
    ['both answer after leaving', ([a, b], leave) => (leave(), a.resolve([staffRow('Old Name')]), b.resolve([staffRow('New Name')])), null],
  ];
  for (const [name, answer, shownName] of cases) {
    const page = listsOnPage();
    const reads = [deferred(), deferred()];
    const redraws = reads.map((read) => page.lists.showStaff(read.promise));
    answer(reads, page.leave);
    await Promise.all(redraws);
    await settle();
    if (shownName === null) {
      assert.equal(page.staff.shown, 'Loading...', name);
      assert.equal(page.state.staffRows, undefined, name);
    } else {
      assert.match(page.staff.shown, new RegExp(`<td>${shownName}</td>`), name);
      assert.equal(page.state.staffRows[0].full_name, shownName, name);
    }
  }
});
