// Shared by the simulation browser tests: a school signed in, the catalogue, and counters of
// what a simulation page leaves behind (frame requests, WebGL contexts, listeners).
import assert from 'node:assert/strict';

import { registerSchool, signIn, waitForPage } from './signin-support.js';

/** The message a simulation page shows once when the computer has no WebGL. */
export const noWebGLMessage = '3D engine unavailable: WebGL is not supported on this device. Simulations need a GPU-capable display.';

/** Init script: a browser without WebGL (every WebGL context request answers null; 2D canvases still work). */
export function hideWebGL() {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
    return /webgl/.test(kind) ? null : getContext.call(this, kind, ...rest);
  };
}

/**
 * Init script: counts pending animation frames, live WebGL contexts and the document and window
 * listeners of the kinds the simulation pages add. It wraps whatever `requestAnimationFrame` the
 * page ends up with (the fake clock's included), so it works before or after the clock.
 */
export function installSimCounters() {
  const pending = new Set();
  let request = window.requestAnimationFrame;
  let cancel = window.cancelAnimationFrame;
  const wrappedRequest = (callback) => {
    const id = request.call(window, (time) => {
      pending.delete(id);
      callback(time);
    });
    pending.add(id);
    return id;
  };
  const wrappedCancel = (id) => {
    pending.delete(id);
    return cancel.call(window, id);
  };
  Object.defineProperty(window, 'requestAnimationFrame', { configurable: true, get: () => wrappedRequest, set: (fn) => { request = fn; } });
  Object.defineProperty(window, 'cancelAnimationFrame', { configurable: true, get: () => wrappedCancel, set: (fn) => { cancel = fn; } });

  const contexts = { created: 0, live: new Set() };
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
    const context = getContext.call(this, kind, ...rest);
    if (context && /webgl/.test(kind) && !contexts.live.has(this)) {
      contexts.created += 1;
      contexts.live.add(this);
      this.addEventListener('webglcontextlost', () => contexts.live.delete(this), { once: true });
    }
    return context;
  };

  const watched = new Set(['visibilitychange', 'resize', 'keydown', 'pointermove', 'pointerup', 'pointerdown']);
  const listeners = new Map();
  const add = EventTarget.prototype.addEventListener;
  const remove = EventTarget.prototype.removeEventListener;
  EventTarget.prototype.addEventListener = function (type, listener, options) {
    if ((this === window || this === document) && watched.has(type) && listener) {
      const entry = { target: this, type, listener };
      listeners.set(entry, true);
      options?.signal?.addEventListener('abort', () => listeners.delete(entry));
    }
    return add.call(this, type, listener, options);
  };
  EventTarget.prototype.removeEventListener = function (type, listener, options) {
    for (const entry of listeners.keys()) {
      if (entry.target === this && entry.type === type && entry.listener === listener) listeners.delete(entry);
    }
    return remove.call(this, type, listener, options);
  };

  window.__simCounters = () => ({
    frames: pending.size,
    contextsCreated: contexts.created,
    liveContexts: contexts.live.size,
    listeners: [...listeners.keys()].map((entry) => `${entry.target === window ? 'window' : 'document'}:${entry.type}`).sort(),
  });
}

/** The counters now. */
export function simCounters(page) {
  return page.evaluate(() => window.__simCounters());
}

/** Registers a school and signs its administrator in; answers the school code. */
export async function signedInAdministrator(page, username) {
  await waitForPage(page, 'login');
  const code = await registerSchool(page, { username });
  await signIn(page, { code, username });
  return code;
}

/** Opens the catalogue from the sidebar. */
export async function openCatalogue(page) {
  await page.click('#navSimulations');
  await page.waitForSelector('.sim-subject-tabs');
}

/**
 * Loads the interface in `app` (made with `open: false`) once `prepare(page)` has run (init
 * scripts, a fake clock), registers a school, signs its administrator in and opens the catalogue.
 */
export async function openCatalogueAs(app, username, prepare) {
  await prepare(app.page);
  await app.open();
  await signedInAdministrator(app.page, username);
  await openCatalogue(app.page);
}

/** A `prepare` for openCatalogueAs: a page without WebGL, on a fake clock. */
export async function withoutWebGLOnFakeClock(page) {
  await page.addInitScript(hideWebGL);
  await page.clock.install();
}

/** Opens an episode from the catalogue by its PLAY button and waits for its page. */
export async function playEpisode(page, episodeId, readySelector) {
  const tab = await page.locator(`.sim-ep-card[data-ep-id="${episodeId}"]`).evaluate((card) => card.closest('[data-subject-panel]').dataset.subjectPanel);
  await page.click(`.sim-subject-tab[data-subject="${tab}"]`);
  await page.click(`[data-ep-play="${episodeId}"]`);
  await page.waitForSelector(readySelector);
}

/** Waits until the vacuum chamber is the page's live viewer: one WebGL context and one frame chain. */
export async function waitForChamber(page) {
  await page.waitForFunction(() => {
    const c = window.__simCounters();
    return c.liveContexts === 1 && c.frames === 1;
  }, null, { timeout: 60000 });
}

/**
 * Waits until nothing of a simulation page is left: no frame, no WebGL context, and no more
 * document or window listeners than `baseline` (the counters taken before the visit).
 */
export async function expectNothingLeft(page, label, baseline) {
  await page.waitForFunction(() => {
    const c = window.__simCounters();
    return c.frames === 0 && c.liveContexts === 0;
  }, null, { timeout: 20000 }).catch(() => {});
  const counters = await simCounters(page);
  assert.equal(counters.frames, 0, `${label}: frames still requested`);
  assert.equal(counters.liveContexts, 0, `${label}: WebGL contexts still live`);
  assert.deepEqual(counters.listeners, baseline.listeners, `${label}: listeners left`);
}
