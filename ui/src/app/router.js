// Every screen is a route: the router loads a route's page, builds its data, turns it into markup
// inside the page root `app`, wires the sidebar (with the wiring `setFrameWiring` gave it), runs
// the page's attach step and brings the branding up to date. It knows no page by name; the routes
// come from the feature list.
//
// A page is { load?(ctx) → data, template(data, ctx) → markup, attach?(root, data, ctx), leave?() },
// given as the page object itself or as a function that imports it (`() => import('./page.js')`).
// A page that reads the database reads in `load`. A load that answers at once (not a promise) is
// drawn without waiting; its data may hold reads still pending, which the template shows as
// "Loading…" and attach fills in through `ctx.when`, so a late answer never lands on a page the
// user has left.
// `leave` runs when the page is replaced, whatever is drawn next: a page that keeps work going
// (an animation loop, a 3D view) ends it there.
//
// Navigation is last-wins: each render takes a number, and a render that a later one overtook
// (or that a sign-in or sign-out overtook) while it was waiting (importing the page, loading its
// data) neither replaces the page nor attaches anything. The router checks no permission; the
// callers that act for the user do.

import { scheduleSyncFor } from '../sync/index.js';
import { applySchoolBranding } from './branding.js';
import { requireHtml, setMarkup } from './dom.js';
import { canOpenModule } from './moduleGate.js';
import { currentEpoch, displayName, isCurrentEpoch, isSignedIn, session, sessionLabel } from './session.js';

/**
 * @typedef {object} PageContext what a page's load, template and attach are given, taken from
 *   the session when the render began
 * @property {string} route
 * @property {string[]} modules the modules the user may open
 * @property {number} schoolId
 * @property {string} schoolName
 * @property {string} schoolCode "" when the school has none
 * @property {string|null} staffName the staff user's full name; null for the school administrator
 * @property {string} sessionLabel the user as `sessionLabel` names them
 * @property {string} displayName the staff user's full name, else the school's name
 * @property {(route: string) => void} navigate opens the route when the user may open it; does
 *   nothing once the user has signed out or in again
 * @property {() => (string|null)} getLogo the school's logo as cached at the time of the call
 * @property {() => void} changed after a save: schedules the school's sync when the route's
 *   feature syncs on change
 * @property {() => void} reload draws the route again, unless the user has moved on
 * @property {() => boolean} isCurrent whether this render is still the page shown (no later
 *   render, no sign-in or sign-out since); work that goes on after attach asks it first
 * @property {<T>(work: T | Promise<T>) => Promise<T>} when the one guard for a result that arrives
 *   after the page was drawn: settles as the work does while this render is current, and never
 *   settles once it is not (neither with the value nor with the error), so the code after
 *   `await ctx.when(…)` runs only on the page it was written for
 */

/**
 * @typedef {object} Page
 * @property {(ctx: PageContext) => unknown} [load] the page's data; when it fails the current page stays
 * @property {(data: unknown, ctx: PageContext) => unknown} template the page's markup, an `html` result
 * @property {(root: HTMLElement, data: unknown, ctx: PageContext) => unknown} [attach] wires the drawn page
 * @property {() => void} [leave] ends what the page keeps going, just before another page replaces it
 */

/**
 * @typedef {object} RouteOptions
 * @property {boolean} [signedOut] drawn before anyone signs in: no sidebar wiring, no branding
 * @property {boolean} [syncsOnChange] `ctx.changed()` schedules the school's sync
 */

/** @type {Map<string, {page: Page | (() => Promise<Page>), options: RouteOptions, loaded?: Page}>} */
const routes = new Map();
let renderSeq = 0;
/** The page now drawn in the page root, whose `leave` runs when another replaces it. */
let shownPage = null;
/** Wires the frame every signed-in page shares; nothing until `setFrameWiring` gives it. */
let wireFrame = () => {};

/**
 * Sets what wires the frame every signed-in page shares (the sidebar links and LOGOUT), run once
 * each such page is drawn and before its attach step. The navigation module's `wireNav` is given
 * at start-up: it opens routes itself, so the router cannot import it.
 * @param {() => void} wire
 */
export function setFrameWiring(wire) {
  wireFrame = wire;
}

const pageHooks = ['load', 'template', 'attach', 'leave'];

/** Throws unless the value is a page: a template function, and load and attach functions when given. */
function checkPage(route, page) {
  if (typeof page?.template !== 'function') throw new TypeError(`route ${route} needs a template function`);
  for (const optional of ['attach', 'load', 'leave']) {
    if (page[optional] !== undefined && typeof page[optional] !== 'function') {
      throw new TypeError(`route ${route}: ${optional} must be a function`);
    }
  }
}

/**
 * Adds one route: a page, or a function that imports one. Throws when the route is already taken
 * or a page given directly is malformed, so a mistake in the feature list shows at start-up.
 * @param {string} route
 * @param {Page | (() => Promise<Page>)} page
 * @param {RouteOptions} [options]
 */
export function registerRoute(route, page, options = {}) {
  if (typeof route !== 'string' || route === '') throw new TypeError('a route is a non-empty text');
  if (routes.has(route)) throw new Error(`route ${route} is already registered`);
  if (typeof page !== 'function') checkPage(route, page);
  const fixed = typeof page === 'function' ? page : Object.freeze(Object.fromEntries(pageHooks.map((k) => [k, page[k]])));
  routes.set(route, { page: fixed, options: Object.freeze({ ...options }) });
}

/** Adds every route of a table (route → {page, options}). */
export function registerRoutes(table) {
  for (const [route, { page, options }] of Object.entries(table)) registerRoute(route, page, options);
}

/** Whether the route has a page. */
export function hasRoute(route) {
  return routes.has(route);
}

/**
 * A token for the render now under way (or last finished); an attach step that goes on in the
 * background keeps it and asks `isCurrentRender` before it touches the page again.
 */
export function renderToken() {
  return renderSeq;
}

/** Whether no newer render started since the token was taken. */
export function isCurrentRender(token) {
  return token === renderSeq;
}

/** Runs the `leave` of the page now drawn, once; a failing one is logged and the new page still draws. */
function leaveShownPage() {
  const leaving = shownPage;
  shownPage = null;
  if (!leaving?.leave) return;
  try {
    leaving.leave();
  } catch (error) {
    console.error('the page being left failed to stop', error);
  }
}

/** Starts drawing the route and returns at once. An unknown route changes nothing. */
export function openRoute(route) {
  renderRoute(route).catch((error) => console.error(`route ${route} failed`, error));
}

/**
 * The page of a lazy route entry: what its import answers (checked), kept for the next render so
 * that only the first one waits for it.
 */
async function importPage(route, entry) {
  const loaded = await entry.page();
  checkPage(route, loaded);
  entry.loaded = loaded;
  return loaded;
}

/**
 * The work's outcome, passed on only while `isCurrent()` holds when it arrives. An outcome that
 * arrives too late is dropped: the answer then never settles, and a late failure is not reported
 * as unhandled.
 */
function whileCurrent(work, isCurrent) {
  return new Promise((resolve, reject) => {
    Promise.resolve(work).then(
      (value) => {
        if (isCurrent()) resolve(value);
      },
      (error) => {
        if (isCurrent()) reject(error);
      },
    );
  });
}

/**
 * The context of one render, taken from the session now.
 * @returns {PageContext}
 */
function pageContext(route, options, isCurrent) {
  const epoch = currentEpoch();
  const ctx = {
    route,
    modules: [...session.modules],
    schoolId: session.schoolId,
    schoolName: session.schoolName,
    schoolCode: String(session.school?.school_code ?? ''),
    staffName: session.staffUser?.full_name ?? null,
    sessionLabel: sessionLabel(),
    displayName: displayName(),
    navigate(target) {
      if (isCurrentEpoch(epoch) && canOpenModule(target)) openRoute(target);
    },
    getLogo: () => session.logoDataUrl,
    changed() {
      if (options.syncsOnChange && isCurrentEpoch(epoch)) scheduleSyncFor(ctx);
    },
    reload() {
      if (isCurrent()) openRoute(route);
    },
    isCurrent,
    when: (work) => whileCurrent(work, isCurrent),
  };
  return Object.freeze(ctx);
}

/**
 * Draws the route into the page root and attaches it; then, when a school is signed in and the
 * route is not a signed-out page, brings the branding up to date. Stops without touching the page
 * when a later render (or a sign-in or sign-out) overtook it, when the route is unknown, when its
 * page cannot be imported or its data loaded, or when its template throws or answers anything but
 * an `html` result (the current page then stays). An attach step that fails leaves the page drawn
 * without its handlers.
 * @param {string} route
 * @returns {Promise<void>}
 */
export async function renderRoute(route) {
  const entry = routes.get(route);
  if (!entry) {
    console.warn(`no page for route ${route}`);
    return;
  }
  const seq = ++renderSeq;
  const epoch = currentEpoch();
  const stillCurrent = () => seq === renderSeq && isCurrentEpoch(epoch);

  let page;
  let ctx;
  let data;
  try {
    // A page at hand is drawn without waiting, so a render that needs no data finishes before
    // a later navigation can overtake it.
    page = typeof entry.page === 'function' ? (entry.loaded ?? (await importPage(route, entry))) : entry.page;
    if (!stillCurrent()) return;
    ctx = pageContext(route, entry.options, stillCurrent);
    if (page.load) {
      data = page.load(ctx);
      if (typeof data?.then === 'function') data = await data;
    }
  } catch (error) {
    console.error(`the page of route ${route} could not be loaded`, error);
    return;
  }
  if (!stillCurrent()) return;

  const root = document.getElementById('app');
  if (!root) return;
  let markup;
  try {
    markup = requireHtml(page.template(data, ctx));
  } catch (error) {
    console.error(`the page of route ${route} could not be built`, error);
    return;
  }
  const previous = shownPage;
  leaveShownPage();
  setMarkup(root, markup);
  // Another page opens at its top: on a short window the user had scrolled the last one down to
  // reach the link that led here. The same page drawn again keeps its place. The body scrolls
  // (the root's overflow keeps it from passing to the viewport), the document on other setups.
  if (page !== previous) {
    for (const scroller of [document.scrollingElement, document.body]) if (scroller) scroller.scrollTop = 0;
  }
  shownPage = page;

  const signedOut = entry.options.signedOut === true;
  if (!signedOut) wireFrame();
  if (page.attach) {
    try {
      await page.attach(root, data, ctx);
    } catch (error) {
      console.error(`the page of route ${route} could not be wired`, error);
    }
  }
  if (!stillCurrent()) return;
  if (isSignedIn() && !signedOut) await applySchoolBranding();
}
