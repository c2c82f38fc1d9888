import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';

import {
  escapeText,
  fitRenderer,
  hasWebGL,
  releaseRenderer,
  simLoopState,
  startSimGeneration,
  stopActiveSim,
} from '../../../src/features/simulations/runtime.js';

/** A frame clock standing in for the browser's: frames run only when `tick` is called. */
const frames = {
  pending: new Map(),
  nextId: 1,
  tick(time) {
    const due = [...this.pending.values()];
    this.pending.clear();
    for (const callback of due) callback(time);
  },
};
globalThis.requestAnimationFrame = (callback) => {
  const id = frames.nextId++;
  frames.pending.set(id, callback);
  return id;
};
globalThis.cancelAnimationFrame = (id) => frames.pending.delete(id);

function viewer() {
  return { disposed: 0, dispose() { this.disposed += 1; } };
}

beforeEach(() => {
  stopActiveSim();
  frames.pending.clear();
});

test('a page runs one frame chain, however often it asks, and it ends when the page is left', () => {
  const page = startSimGeneration();
  const seen = [];
  const idle = (time) => { seen.push(['idle', time]); page.frame(idle); };
  const drop = (time) => { seen.push(['drop', time]); page.frame(drop); };
  page.frame(idle);
  page.frame(drop); // the drop loop takes over from the idle loop
  page.frame(drop);
  assert.equal(frames.pending.size, 1);
  assert.equal(simLoopState.frameId, [...frames.pending.keys()][0]);
  frames.tick(16);
  frames.tick(32);
  assert.deepEqual(seen, [['drop', 16], ['drop', 32]]);

  stopActiveSim();
  assert.equal(frames.pending.size, 0);
  assert.equal(simLoopState.frameId, 0);
  page.frame(drop);
  assert.equal(frames.pending.size, 0, 'a page that was left requests no frames');
});

test('a frame already queued when the page is left does not run its callback', () => {
  const page = startSimGeneration();
  let ran = 0;
  page.frame(() => { ran += 1; });
  const queued = [...frames.pending.values()][0];
  startSimGeneration(); // the next page begins
  queued(16);
  assert.equal(ran, 0);
});

test('each generation aborts its listeners signal and disposes its viewer once', () => {
  const first = startSimGeneration();
  const chamber = viewer();
  assert.equal(first.adopt(chamber), true);
  assert.equal(simLoopState.activeViewer, chamber);
  assert.equal(first.signal.aborted, false);
  assert.equal(first.isCurrent(), true);

  const second = startSimGeneration();
  assert.equal(second.generation, first.generation + 1);
  assert.equal(first.signal.aborted, true);
  assert.equal(first.isCurrent(), false);
  assert.equal(second.signal.aborted, false);
  assert.equal(chamber.disposed, 1);
  assert.equal(simLoopState.activeViewer, null);
  stopActiveSim();
  assert.equal(chamber.disposed, 1);
});

test('a viewer that finishes loading after the page was left is disposed and never active', () => {
  const page = startSimGeneration();
  stopActiveSim();
  const late = viewer();
  assert.equal(page.adopt(late), false);
  assert.equal(late.disposed, 1);
  assert.equal(simLoopState.activeViewer, null);
  assert.equal(page.adopt(null), false);
});

test('a viewer whose dispose throws does not stop the next page', () => {
  const page = startSimGeneration();
  page.adopt({ dispose() { throw new Error('broken'); } });
  const errors = [];
  const original = console.error;
  console.error = (...args) => errors.push(args);
  try {
    const next = startSimGeneration();
    assert.equal(next.isCurrent(), true);
  } finally {
    console.error = original;
  }
  assert.equal(errors.length, 1);
});

test('releaseRenderer disposes and then loses the context, even when dispose fails', () => {
  const calls = [];
  releaseRenderer({ dispose: () => calls.push('dispose'), forceContextLoss: () => calls.push('lose') });
  assert.deepEqual(calls, ['dispose', 'lose']);
  calls.length = 0;
  assert.throws(() =>
    releaseRenderer({ dispose: () => { throw new Error('x'); }, forceContextLoss: () => calls.push('lose') }),
  );
  assert.deepEqual(calls, ['lose']);
  releaseRenderer(null);
});

test('fitRenderer sizes to the parent with floors, defaults and a capped pixel ratio', () => {
  const cases = [
    // parent size, canvas size, device pixel ratio, max ratio → size, ratio
    [[900, 500], [0, 0], 1.5, undefined, [900, 500], 1.5],
    [[0, 0], [0, 0], undefined, undefined, [720, 440], 1],
    [[100, 100], [0, 0], 3, undefined, [320, 280], 2],
    [null, [640, 300], 3, 1.25, [640, 300], 1.25],
  ];
  for (const [parentSize, canvasSize, dpr, max, [width, height], ratio] of cases) {
    globalThis.devicePixelRatio = dpr;
    const calls = {};
    const renderer = { setPixelRatio: (r) => (calls.ratio = r), setSize: (...a) => (calls.size = a) };
    const labels = { setSize: (...a) => (calls.labels = a), domElement: { style: {} } };
    const parent = parentSize && { clientWidth: parentSize[0], clientHeight: parentSize[1] };
    const canvas = { parentElement: parent, clientWidth: canvasSize[0], clientHeight: canvasSize[1], style: {} };
    const camera = { updateProjectionMatrix: () => (calls.projected = true) };
    fitRenderer(renderer, canvas, camera, labels, max);
    assert.deepEqual(calls.size, [width, height, false]);
    assert.equal(calls.ratio, ratio);
    assert.deepEqual(canvas.style, { width: '100%', height: '100%' });
    assert.equal(camera.aspect, width / height);
    assert.equal(calls.projected, true);
    assert.deepEqual(calls.labels, [width, height]);
    assert.deepEqual(labels.domElement.style, { width: '100%', height: '100%' });
  }
  delete globalThis.devicePixelRatio;
});

test('escapeText escapes ampersands first, so escaped text is escaped again', () => {
  const cases = [
    ['<b class="x">O\'Brien & co</b>', '&lt;b class=&quot;x&quot;&gt;O&#39;Brien &amp; co&lt;/b&gt;'],
    ['&lt;', '&amp;lt;'],
    [null, ''],
    [0, '0'],
  ];
  for (const [text, expected] of cases) assert.equal(escapeText(text), expected);
});

test('hasWebGL releases its probe context and answers false on refusal or failure', () => {
  const lost = [];
  const contexts = {
    webgl2: { getExtension: (name) => name === 'WEBGL_lose_context' && { loseContext: () => lost.push('webgl2') } },
  };
  const cases = [
    [(kind) => contexts[kind] ?? null, true, ['webgl2']],
    [(kind) => (kind === 'webgl' ? { getExtension: () => null } : null), true, []],
    [() => null, false, []],
    [() => { throw new Error('blocked'); }, false, []],
  ];
  for (const [getContext, expected, released] of cases) {
    lost.length = 0;
    globalThis.document = { createElement: () => ({ getContext }) };
    assert.equal(hasWebGL(), expected);
    assert.deepEqual(lost, released);
  }
  delete globalThis.document;
});
