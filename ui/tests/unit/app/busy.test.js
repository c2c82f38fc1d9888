import { test } from 'node:test';
import assert from 'node:assert/strict';

import { guardSubmit, leavingSubmission, oneAtATime } from '../../../src/app/busy.js';
import { installFakes, topDialog, waitForDialog } from '../support/updateFakes.js';

function deferred() {
  let resolve;
  let reject;
  const promise = new Promise((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

test('a guarded handler runs once at a time with its buttons disabled meanwhile', async () => {
  const button = { disabled: false };
  const gate = deferred();
  let runs = 0;
  const guarded = oneAtATime(async () => {
    runs += 1;
    await gate.promise;
  }, () => [button, null]);

  let prevented = 0;
  const submit = { type: 'submit', preventDefault: () => (prevented += 1) };
  const first = guarded(submit);
  assert.equal(button.disabled, true);
  await guarded(submit); // the double click: ignored, its default still prevented
  assert.equal(runs, 1);
  assert.equal(prevented, 2);
  gate.resolve();
  await first;
  assert.equal(button.disabled, false);
  await guarded(submit);
  assert.equal(runs, 2);
});

test('a failing handler re-enables its buttons and lets the next press run', async () => {
  const button = { disabled: false };
  const errors = [];
  const original = console.error;
  console.error = (...args) => errors.push(args);
  try {
    let calls = 0;
    const guarded = oneAtATime(async () => {
      calls += 1;
      throw new Error('statement failed');
    }, () => [button]);
    await guarded({ type: 'click' });
    assert.equal(button.disabled, false);
    await guarded({ type: 'click' });
    assert.equal(calls, 2);
    assert.equal(errors.length, 2);
  } finally {
    console.error = original;
  }
});

test('a guarded form disables its submit buttons while its handler runs and saves once', async () => {
  const submit = { disabled: false };
  let listener;
  const form = {
    addEventListener: (type, handler) => type === 'submit' && (listener = handler),
    querySelectorAll: () => [submit],
  };
  const gate = deferred();
  let saves = 0;
  guardSubmit(form, async () => {
    saves += 1;
    await gate.promise;
  });
  let prevented = 0;
  const event = { type: 'submit', preventDefault: () => (prevented += 1) };
  const first = listener(event);
  assert.equal(submit.disabled, true);
  await listener(event);
  assert.equal(saves, 1);
  assert.equal(prevented, 2);
  gate.resolve();
  await first;
  assert.equal(submit.disabled, false);
});

test('a submission that leads off its page runs once at a time; a refusal or failure is shown and gives the button back', async (t) => {
  installFakes(t, { bridge: false });
  const formWith = (button) => ({ querySelector: (selector) => (selector === 'button[type="submit"]' ? button : null) });
  const cases = [
    { what: 'went through', answer: () => ({ code: 'TESSARY-1234' }), result: { code: 'TESSARY-1234' }, message: null, disabledAfter: true },
    { what: 'refused', answer: () => ({ refusal: 'That email is already <taken>.' }), result: null, message: 'That email is already <taken>.', disabledAfter: false },
    { what: 'failed', answer: () => Promise.reject(new Error('bridge gone')), result: null, message: 'Could not register: bridge gone', disabledAfter: false },
  ];
  for (const { what, answer, result, message, disabledAfter } of cases) {
    document.body.children = [];
    const gate = deferred();
    let runs = 0;
    const submit = leavingSubmission(async () => {
      runs += 1;
      await gate.promise;
      return answer();
    }, (error) => `Could not register: ${error.message}`);
    const button = { disabled: false };
    const first = submit(formWith(button));
    assert.equal(button.disabled, true, what);
    // A second drawing of the page while the first is under way: ignored.
    assert.equal(await submit(formWith({ disabled: false })), null, what);
    assert.equal(runs, 1, what);
    gate.resolve();
    assert.deepEqual(await first, result, what);
    assert.equal(button.disabled, disabledAfter, what);
    if (message === null) {
      assert.equal(topDialog(), null, what);
    } else {
      const dialog = await waitForDialog(message);
      assert.equal(dialog.kind, 'error', what);
      assert.equal(dialog.message, message, what);
    }
    await submit(formWith(null));
    assert.equal(runs, 2, `${what}: the next submission runs`);
  }
});
