import { test } from 'node:test';
import assert from 'node:assert/strict';

import { pauseAnimationsAtRest } from '../../../src/app/restState.js';

/** A window and document that record listeners, and timers run by hand. */
function fakePage() {
  const listeners = new Map();
  const target = () => ({
    addEventListener: (type, fn) => listeners.set(type, [...(listeners.get(type) ?? []), fn]),
  });
  const classes = new Set();
  const doc = {
    ...target(),
    hidden: false,
    focused: true,
    hasFocus() {
      return this.focused;
    },
    documentElement: { classList: { toggle: (name, on) => (on ? classes.add(name) : classes.delete(name)) } },
  };
  const pending = new Map();
  let next = 1;
  const timers = {
    setTimeout: (fn) => (pending.set(next, fn), next++),
    clearTimeout: (id) => pending.delete(id),
  };
  return {
    doc,
    win: target(),
    timers,
    fire: (type) => (listeners.get(type) ?? []).forEach((fn) => fn()),
    elapse: () => [...pending.entries()].forEach(([id, fn]) => (pending.delete(id), fn())),
    atRest: () => classes.has('at-rest'),
  };
}

test('animations rest while hidden, unfocused or untouched, and run again on input', () => {
  const page = fakePage();
  pauseAnimationsAtRest({ doc: page.doc, win: page.win, timers: page.timers });
  const steps = [
    ['a fresh, focused, visible page', () => {}, false],
    ['the window loses focus', () => ((page.doc.focused = false), page.fire('blur')), true],
    ['it gets focus back', () => ((page.doc.focused = true), page.fire('focus')), false],
    ['the window is hidden', () => ((page.doc.hidden = true), page.fire('visibilitychange')), true],
    ['it is shown again', () => ((page.doc.hidden = false), page.fire('visibilitychange')), false],
    ['nobody touches it for a while', () => page.elapse(), true],
    ['the pointer moves', () => page.fire('pointermove'), false],
    ['a key is pressed, then the while passes', () => (page.fire('keydown'), page.elapse()), true],
    ['input while unfocused does not wake it', () => ((page.doc.focused = false), page.fire('blur'), page.fire('wheel')), true],
  ];
  for (const [name, act, resting] of steps) {
    act();
    assert.equal(page.atRest(), resting, name);
  }
});
