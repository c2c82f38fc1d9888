// Every screen is a route: the router turns a route into markup inside the page root `app`, runs
// the route's attach step and brings the branding up to date.
//
// Navigation is last-wins: each render takes a number, and a render that a later one overtook
// while it was waiting (settings reads, loading a page module) neither replaces the page nor
// attaches anything. The router checks no permission; the callers that act for the user do.

import { loadSyncSettings } from '../sync/syncSettings.js';
import { applyAccent, applySchoolBranding, defaultAccent, defaultThemeVariant, ensureSchoolSettings, logoOf } from './branding.js';
import { currentEpoch, displayName, isCurrentEpoch, isSignedIn, session, sessionLabel } from './core.js';

/** The routes drawn before anyone signs in; they get no branding. */
const signedOutRoutes = new Set(['login', 'register_school']);

/** The route whose page is built from the school's settings, read before its template. */
const settingsRoute = 'settings';

/**
 * @typedef {object} PageArgs what a route's template is built from
 * @property {string} route
 * @property {string[]} modules the modules the user may open
 * @property {string} schoolName
 * @property {string} sessionLabel the user as `sessionLabel` names them
 * @property {string} displayName the staff user's full name, else the school's name
 * @property {object} settings the school's settings row (the defaults unless the route is `settings`)
 * @property {object|null} syncSettings the school's sync settings record (route `settings` only)
 */

/**
 * @typedef {object} RouteEntry
 * @property {(args: PageArgs, loaded?: object) => string} template the page's markup
 * @property {() => (void|Promise<void>)} [attach] wires the drawn page; it looks its elements up by id
 * @property {() => Promise<object>} [load] loads the page's module first; its answer is the
 *   template's second argument. When it fails the current page stays.
 */

/** @type {Map<string, RouteEntry>} */
const routes = new Map();
let renderSeq = 0;

/**
 * Adds one route. Throws when the route is already taken or the entry has no template, so a
 * mistake in the route table shows at start-up.
 * @param {string} route
 * @param {RouteEntry} entry
 */
export function registerRoute(route, entry) {
  if (typeof route !== 'string' || route === '') throw new TypeError('a route is a non-empty text');
  if (routes.has(route)) throw new Error(`route ${route} is already registered`);
  if (typeof entry?.template !== 'function') throw new TypeError(`route ${route} needs a template function`);
  for (const optional of ['attach', 'load']) {
    if (entry[optional] !== undefined && typeof entry[optional] !== 'function') {
      throw new TypeError(`route ${route}: ${optional} must be a function`);
    }
  }
  routes.set(route, Object.freeze({ template: entry.template, attach: entry.attach, load: entry.load }));
}

/** Adds every route of a table (route → entry). */
export function registerRoutes(table) {
  for (const [route, entry] of Object.entries(table)) registerRoute(route, entry);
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

/** Starts drawing the route and returns at once. An unknown route changes nothing. */
export function openRoute(route) {
  renderRoute(route).catch((error) => console.error(`route ${route} failed`, error));
}

function defaultSettingsRow() {
  return {
    school_id: session.schoolId,
    logo_data_url: session.logoDataUrl,
    theme_accent: defaultAccent,
    theme_variant: defaultThemeVariant,
  };
}

/**
 * Before the settings page: the school's settings row (created when missing) with its logo
 * cached and its accent applied, and its sync settings record. A failed read leaves the
 * defaults. Answers null when the session changed meanwhile.
 */
async function readSettingsFor(args, epoch) {
  const schoolId = session.schoolId;
  try {
    const row = await ensureSchoolSettings(schoolId);
    if (!isCurrentEpoch(epoch)) return null;
    session.logoDataUrl = logoOf(row);
    applyAccent(row.theme_accent || defaultAccent);
    args.settings = row;
    args.syncSettings = await loadSyncSettings(schoolId);
  } catch {
    // The page is built from what could be read.
  }
  return isCurrentEpoch(epoch) ? args : null;
}

/**
 * Draws the route into the page root and attaches it; then, when a school is signed in and the
 * route is not a signed-out page, brings the branding up to date. Stops without touching the page
 * when a later render overtook it, when the route is unknown, when its page module cannot be
 * loaded, or when its template throws (the current page then stays). An attach step that fails
 * leaves the page drawn without its handlers.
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

  let args = {
    route,
    modules: [...session.modules],
    schoolName: session.schoolName,
    sessionLabel: sessionLabel(),
    displayName: displayName(),
    settings: defaultSettingsRow(),
    syncSettings: null,
  };
  if (route === settingsRoute && isSignedIn()) {
    args = await readSettingsFor(args, epoch);
    if (!args || !stillCurrent()) return;
  }

  let loaded;
  if (entry.load) {
    try {
      loaded = await entry.load();
    } catch (error) {
      console.error(`the page of route ${route} could not be loaded`, error);
      return;
    }
    if (!stillCurrent()) return;
  }

  const root = document.getElementById('app');
  if (!root) return;
  let markup;
  try {
    markup = String(entry.template(args, loaded));
  } catch (error) {
    console.error(`the page of route ${route} could not be built`, error);
    return;
  }
  root.innerHTML = markup;

  await attachRoute(route);
  if (!stillCurrent()) return;
  if (isSignedIn() && !signedOutRoutes.has(route)) await applySchoolBranding();
}

/**
 * Runs the route's attach step on the page now drawn. Never rejects: a failing step is logged and
 * the page stays without its handlers.
 * @param {string} route
 * @returns {Promise<void>}
 */
export async function attachRoute(route) {
  const attach = routes.get(route)?.attach;
  if (!attach) return;
  try {
    await attach();
  } catch (error) {
    console.error(`the page of route ${route} could not be wired`, error);
  }
}
