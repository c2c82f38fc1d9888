import { test } from 'node:test';
import assert from 'node:assert/strict';

import { guardSubmit, oneAtATime } from '../../../src/app/busy.js';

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
