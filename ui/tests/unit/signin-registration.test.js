// School registration without the page: codes, the form checks, and storing the row with a fresh
// code when a drawn one is taken.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  generateSchoolCode,
  insertSchool,
  maxCodeDraws,
  readRegistrationForm,
  registrationFailureText,
  registrationFormProblem,
  registrationTexts,
} from '../../src/features/registration/schoolRegistration.js';

test('generateSchoolCode covers TESSARY-1000 to TESSARY-9999', () => {
  const cases = [
    [0, 'TESSARY-1000'],
    [0.5, 'TESSARY-5500'],
    [1 / 9000, 'TESSARY-1001'],
    [0.9999999999, 'TESSARY-9999'],
  ];
  for (const [random, code] of cases) assert.equal(generateSchoolCode(() => random), code, String(random));
  for (let i = 0; i < 2000; i += 1) assert.match(generateSchoolCode(), /^TESSARY-[1-9][0-9]{3}$/);
});

test('the form is read trimmed, except the passwords', () => {
  const form = readRegistrationForm({
    schoolName: '  Green Valley  ',
    phone: '\t555 0100 ',
    email: ' Office@GV.example ',
    username: ' admin ',
    password: ' pass word ',
    confirmPassword: ' pass word ',
  });
  assert.deepEqual(form, {
    schoolName: 'Green Valley',
    phone: '555 0100',
    email: 'Office@GV.example',
    username: 'admin',
    password: ' pass word ',
    confirmPassword: ' pass word ',
  });
  assert.deepEqual(readRegistrationForm({}), {
    schoolName: '', phone: '', email: '', username: '', password: '', confirmPassword: '',
  });
});

test('registrationFormProblem: any empty field, then differing passwords', () => {
  const complete = {
    schoolName: 'S', phone: '1', email: 'e@x', username: 'u', password: 'secret', confirmPassword: 'secret',
  };
  const cases = [
    [{}, null],
    [{ schoolName: '' }, registrationTexts.missingFields],
    [{ phone: '' }, registrationTexts.missingFields],
    [{ email: '' }, registrationTexts.missingFields],
    [{ username: '' }, registrationTexts.missingFields],
    [{ password: '', confirmPassword: '' }, registrationTexts.missingFields],
    [{ confirmPassword: '' }, registrationTexts.missingFields],
    // Emptiness wins over the mismatch.
    [{ schoolName: '', confirmPassword: 'other' }, registrationTexts.missingFields],
    [{ confirmPassword: 'Secret' }, registrationTexts.passwordMismatch],
    [{ confirmPassword: 'secret ' }, registrationTexts.passwordMismatch],
    // Passwords are taken as typed: blanks are characters.
    [{ password: '   ', confirmPassword: '   ' }, null],
  ];
  for (const [change, expected] of cases) {
    assert.equal(registrationFormProblem({ ...complete, ...change }), expected, JSON.stringify(change));
  }
});

/** A database whose inserts fail with the listed errors in turn, then succeed. */
function fakeDb(failures) {
  const inserts = [];
  return {
    inserts,
    async execute(query, values) {
      inserts.push({ query, values });
      const failure = failures[inserts.length - 1];
      if (failure !== undefined) throw failure;
      return { rowsAffected: 1, lastInsertId: inserts.length };
    },
  };
}

const form = {
  schoolName: 'Green Valley', phone: '555', email: 'a@b', username: 'gv', password: 'p', confirmPassword: 'p',
};
const codeClash = 'UNIQUE constraint failed: schools.school_code';

function drawing(...codes) {
  let next = 0;
  return () => codes[next++ % codes.length];
}

test('insertSchool stores the six values and draws again only when the code is taken', async () => {
  const db = fakeDb([codeClash, codeClash]);
  const code = await insertSchool(db, form, '$2b$12$hash', drawing('TESSARY-1111', 'TESSARY-2222', 'TESSARY-3333'));
  assert.equal(code, 'TESSARY-3333');
  assert.equal(db.inserts.length, 3);
  assert.match(db.inserts[2].query, /^INSERT INTO schools \(school_name, school_code, phone, email, username, password_hash\) VALUES \(\?, \?, \?, \?, \?, \?\)$/);
  assert.deepEqual(db.inserts[2].values, ['Green Valley', 'TESSARY-3333', '555', 'a@b', 'gv', '$2b$12$hash']);
  // The same hash on every attempt: the password is hashed once, before the draws.
  assert.ok(db.inserts.every((insert) => insert.values[5] === '$2b$12$hash'));
});

test('insertSchool stops at the first failure that is not a code clash', async () => {
  const cases = [
    'UNIQUE constraint failed: schools.username',
    'database is locked',
    new Error('bridge gone'),
  ];
  for (const failure of cases) {
    const db = fakeDb([codeClash, failure]);
    await assert.rejects(insertSchool(db, form, 'h', drawing('TESSARY-1000', 'TESSARY-1001')), (error) => error === failure);
    assert.equal(db.inserts.length, 2, String(failure));
  }
});

test('insertSchool gives up after a bounded number of taken codes', async () => {
  const db = fakeDb(Array.from({ length: 1000 }, () => codeClash));
  await assert.rejects(insertSchool(db, form, 'h'), (error) => error === codeClash);
  assert.equal(db.inserts.length, maxCodeDraws);
  assert.ok(maxCodeDraws > 1 && maxCodeDraws <= 50);
});

test('registrationFailureText: a taken user name has its own text, the rest are shown as JSON', () => {
  const cases = [
    ['UNIQUE constraint failed: schools.username', registrationTexts.usernameTaken],
    [codeClash, `ERROR DETAILS: "${codeClash}"`],
    ['no such table: schools', 'ERROR DETAILS: "no such table: schools"'],
    ['say "hi"\n', 'ERROR DETAILS: "say \\"hi\\"\\n"'],
    [new Error('Failed to fetch'), 'ERROR DETAILS: "Failed to fetch"'],
    [{ code: 5 }, 'ERROR DETAILS: {"code":5}'],
    [undefined, 'ERROR DETAILS: undefined'],
  ];
  for (const [error, text] of cases) assert.equal(registrationFailureText(error), text, String(error));
});
