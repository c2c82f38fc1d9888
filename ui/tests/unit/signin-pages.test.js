// The sign-in and registration templates and the reading of the sign-in form.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { loginPage as loginHtml } from '../../src/features/sign-in/page.js';
import { registerSchoolPage as registrationHtml } from '../../src/features/registration/page.js';
import { readSignInForm } from '../../src/features/sign-in/signInCheck.js';

// The pages' markup as text.
const loginPage = () => String(loginHtml());
const registerSchoolPage = () => String(registrationHtml());

/** Every <button …> tag of the markup with its type attribute and the form it sits in. */
function buttons(html) {
  const found = [];
  const formRanges = [...html.matchAll(/<form id="([^"]+)"[\s\S]*?<\/form>/g)].map((m) => ({
    id: m[1], start: m.index, end: m.index + m[0].length,
  }));
  for (const m of html.matchAll(/<button\b([^>]*)>([^<]*)</g)) {
    const type = m[1].match(/\btype="([^"]*)"/)?.[1] ?? null;
    const form = formRanges.find((r) => m.index > r.start && m.index < r.end)?.id ?? null;
    found.push({ label: m[2], type, form });
  }
  return found;
}

test('only the form\'s own button submits; every other button is type="button"', () => {
  const cases = [
    [loginPage(), 'loginForm', [
      { label: 'SCHOOL ADMIN', type: 'button', form: null },
      { label: 'STAFF', type: 'button', form: null },
      { label: 'LOGIN', type: 'submit', form: 'loginForm' },
      { label: 'CHECK FOR UPDATES', type: 'button', form: null },
    ]],
    [registerSchoolPage(), 'registerSchoolForm', [
      { label: 'REGISTER SCHOOL', type: 'submit', form: 'registerSchoolForm' },
    ]],
  ];
  for (const [html, formId, expected] of cases) {
    assert.deepEqual(buttons(html), expected, formId);
  }
});

test('each input has one label pointing at it, and element ids are unique', () => {
  for (const html of [loginPage(), registerSchoolPage()]) {
    const ids = [...html.matchAll(/\bid="([^"]+)"/g)].map((m) => m[1]);
    assert.equal(new Set(ids).size, ids.length, `duplicate ids in ${ids}`);
    const inputs = [...html.matchAll(/<input\b[^>]*\bid="([^"]+)"[^>]*>/g)]
      .filter((m) => !/type="hidden"/.test(m[0]))
      .map((m) => m[1]);
    const labelled = [...html.matchAll(/<label\b[^>]*\bfor="([^"]+)"/g)].map((m) => m[1]);
    assert.deepEqual(labelled.sort(), [...inputs].sort());
  }
});

test('readSignInForm: the mode is admin unless it says staff; code and name trimmed, password as typed', () => {
  const cases = [
    [{ mode: 'staff', code: ' TESSARY-1234 ', username: '\tt1 ', password: ' pw ' },
      { mode: 'staff', code: 'TESSARY-1234', username: 't1', password: ' pw ' }],
    [{ mode: 'admin', code: 'TESSARY-1234', username: 'a', password: 'p' },
      { mode: 'admin', code: 'TESSARY-1234', username: 'a', password: 'p' }],
    [{ mode: '', code: '', username: '', password: '' }, { mode: 'admin', code: '', username: '', password: '' }],
    [{ mode: 'STAFF' }, { mode: 'admin', code: '', username: '', password: '' }],
    [{}, { mode: 'admin', code: '', username: '', password: '' }],
  ];
  for (const [raw, expected] of cases) assert.deepEqual(readSignInForm(raw), expected, JSON.stringify(raw));
});
