// The session: who is signed in, what they may open, and the epoch that tells late work apart.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { moduleIds } from '../../src/app/modules.js';
import {
  beginSession,
  currentEpoch,
  displayName,
  endSession,
  isCurrentEpoch,
  isSignedIn,
  session,
  sessionLabel,
} from '../../src/app/session.js';

const school = { id: 7, school_name: 'Green Valley', school_code: 'TESSARY-4821' };
const staff = (fields) => ({ id: 3, school_id: 7, full_name: 'Asha Rao', role: 'teacher', permissions_json: null, ...fields });

/** The identity fields of a signed-out session. */
const signedOut = {
  schoolId: 0,
  schoolName: '',
  school: null,
  kind: 'school_admin',
  staffUser: null,
  modules: [...moduleIds],
  logoDataUrl: null,
};

test('beginSession sets the whole identity from the rows and endSession clears it', (t) => {
  t.after(endSession);
  const cases = [
    { name: 'administrator', staffUser: null, kind: 'school_admin', modules: [...moduleIds], label: 'School Admin', display: 'Green Valley' },
    {
      name: 'lab assistant by role',
      staffUser: staff({ role: 'lab_assistant' }),
      kind: 'staff',
      modules: ['dashboard', 'simulations', 'lms'],
      label: 'Lab Assistant · Asha Rao',
      display: 'Asha Rao',
    },
    {
      name: 'explicit grants replace the role',
      staffUser: staff({ role: 'teacher', permissions_json: '["gate","nonsense","library"]' }),
      kind: 'staff',
      modules: ['gate', 'library'],
      label: 'Teacher · Asha Rao',
      display: 'Asha Rao',
    },
    {
      name: 'a role outside the table',
      staffUser: staff({ role: 'night_guard', full_name: '' }),
      kind: 'staff',
      modules: ['dashboard'],
      label: 'night_guard · ',
      display: 'Green Valley',
    },
  ];
  for (const c of cases) {
    const before = currentEpoch();
    const epoch = beginSession(school, c.staffUser);
    assert.ok(epoch !== before && isCurrentEpoch(epoch), c.name);
    assert.equal(isSignedIn(), true, c.name);
    assert.equal(session.schoolId, 7, c.name);
    assert.equal(session.schoolName, 'Green Valley', c.name);
    assert.equal(session.school, school, c.name);
    assert.equal(session.kind, c.kind, c.name);
    assert.equal(session.staffUser, c.staffUser, c.name);
    assert.deepEqual(session.modules, c.modules, c.name);
    assert.equal(sessionLabel(), c.label, c.name);
    assert.equal(displayName(), c.display, c.name);

    session.logoDataUrl = 'data:image/png;base64,AAAA';
    session.studentList = [{ id: 1 }];
    endSession();
    assert.equal(isCurrentEpoch(epoch), false, c.name);
    assert.deepEqual({ ...session, studentList: undefined }, { ...signedOut, studentList: undefined, facultyList: [] }, c.name);
    // The page lists belong to their pages, which replace them on their next load.
    assert.deepEqual(session.studentList, [{ id: 1 }], c.name);
    assert.equal(sessionLabel(), 'School Admin', c.name);
  }
});

test('the session module list is the session\'s own copy', (t) => {
  t.after(endSession);
  beginSession(school);
  session.modules.pop();
  endSession();
  assert.deepEqual(session.modules, [...moduleIds]);
});

test('beginSession refuses a row without an id and leaves the session alone', () => {
  const epoch = currentEpoch();
  for (const row of [null, {}, { id: 0 }, { id: 'abc' }]) {
    assert.throws(() => beginSession(row), TypeError);
  }
  assert.equal(isCurrentEpoch(epoch), true);
  assert.equal(isSignedIn(), false);
});

test('a fresh session is signed out with empty page lists, each list its own', async () => {
  const fresh = await import('../../src/app/session.js?fresh-session');
  assert.deepEqual(fresh.session, { ...signedOut, studentList: [], facultyList: [] });
  assert.notEqual(fresh.session.studentList, fresh.session.facultyList);
  assert.equal(fresh.isSignedIn(), false);
});
