// Moving around and signing out: the module gate, the context handed to pages, the sidebar wiring,
// the LOGOUT button with its closing sync, and the attach steps the route table builds on.

import { hasModule, navRoutes } from '../modules/registry.js';
import { forgetPassphrase, runSync, stopAutoSync } from '../sync/syncEngine.js';
import { applyAccent, defaultAccent, defaultThemeVariant, ensureSchoolSettings, logoOf } from './branding.js';
import { currentEpoch, endSession, isCurrentEpoch, isSignedIn, session } from './core.js';
import { showMessage } from './dialog.js';
import { byId, on } from './dom.js';
import { isCurrentRender, openRoute, renderToken } from './router.js';

export const noAccessText = 'You do not have access to this module. Ask the Principal to grant permission.';

/**
 * Whether the user may open the module. When not, shows the refusal (without waiting for it to be
 * closed) and answers false.
 */
export function canOpenModule(moduleId) {
  if (hasModule(session.modules, moduleId)) return true;
  void showMessage(noAccessText, 'error');
  return false;
}

/**
 * @typedef {object} ModuleContext what a page's attach function is given
 * @property {number} schoolId
 * @property {string} schoolName
 * @property {string} schoolCode "" when the school has none
 * @property {(route: string) => void} navigate opens the route when the user may open it
 * @property {() => (string|null)} getLogo the school's logo as cached at the time of the call
 * @property {string|null} staffName the staff user's full name; null for the school administrator
 */

/**
 * A new context for the page being attached, taken from the session as it is now. Its `navigate`
 * does nothing once the user has signed out or in again.
 * @returns {ModuleContext}
 */
export function moduleContext() {
  const epoch = currentEpoch();
  return Object.freeze({
    schoolId: session.schoolId,
    schoolName: session.schoolName,
    schoolCode: String(session.school?.school_code ?? ''),
    navigate(route) {
      if (isCurrentEpoch(epoch) && canOpenModule(route)) openRoute(route);
    },
    getLogo: () => session.logoDataUrl,
    staffName: session.staffUser?.full_name ?? null,
  });
}

// Elements already wired, so a page whose attach calls wireNav as well gets one handler each.
const wired = new WeakSet();

function wireOnce(id, handler) {
  const element = byId(id);
  if (!element || wired.has(element)) return;
  wired.add(element);
  on(id, 'click', handler);
}

/** Wires the sidebar links and the LOGOUT button of the page now drawn; missing ones are skipped. */
export function wireNav() {
  for (const [elementId, route] of navRoutes) {
    wireOnce(elementId, (event) => {
      event.preventDefault();
      if (canOpenModule(route)) openRoute(route);
    });
  }
  wireOnce('logout-btn', (event) => {
    event.preventDefault();
    void signOut();
  });
}

/**
 * Returns the session to its signed-out values: stops the background sync, forgets the school's
 * sync passphrase, clears the identity and puts the default accent back.
 */
export function resetSession() {
  try {
    stopAutoSync();
    if (isSignedIn()) forgetPassphrase(session.schoolId);
  } catch (error) {
    // Signing out must finish whatever the sync engine does.
    console.error('stopping the sync failed', error);
  }
  endSession();
  applyAccent(defaultAccent);
}

let signingOut = false;

/**
 * Signs out: one closing sync of the school (forced past its schedule, push only; its failure is
 * ignored), then `resetSession` and the sign-in page. Clicks while a sign-out runs are ignored.
 * @returns {Promise<void>}
 */
export async function signOut() {
  if (signingOut) return;
  signingOut = true;
  const button = byId('logout-btn');
  if (button) button.disabled = true;
  try {
    const schoolCode = session.school?.school_code;
    if (isSignedIn() && schoolCode) {
      try {
        await runSync(session.schoolId, schoolCode, { force: true });
      } catch {
        // A failed closing sync never keeps the user signed in.
      }
    }
    resetSession();
    openRoute('login');
  } finally {
    signingOut = false;
    if (button) button.disabled = false;
  }
}

/**
 * The attach step of a module page that takes a context: the sidebar first, then the page's
 * attach with a fresh `moduleContext`.
 * @param {(ctx: ModuleContext) => unknown} attach
 */
export function contextAttach(attach) {
  return () => {
    wireNav();
    return attach(moduleContext());
  };
}

/**
 * The attach step of the settings page: the sidebar first; then, without holding up the router,
 * the school's settings row is read again (created when missing), its logo cached and its accent
 * applied, and `attachSettings` is called with a context and the row. A failure shows
 * "Settings error: " and the error as JSON text, unless the user has moved on.
 * @param {(ctx: ModuleContext, row: object) => unknown} attachSettings
 */
export function settingsAttach(attachSettings) {
  return () => {
    wireNav();
    const token = renderToken();
    const epoch = currentEpoch();
    const stillShown = () => isCurrentRender(token) && isCurrentEpoch(epoch);
    void (async () => {
      try {
        const row = isSignedIn()
          ? await ensureSchoolSettings(session.schoolId)
          : { school_id: 0, logo_data_url: null, theme_accent: defaultAccent, theme_variant: defaultThemeVariant };
        if (!stillShown()) return;
        session.logoDataUrl = logoOf(row);
        applyAccent(row.theme_accent || defaultAccent);
        await attachSettings(moduleContext(), row);
      } catch (error) {
        if (stillShown()) void showMessage(`Settings error: ${JSON.stringify(error)}`, 'error');
      }
    })();
  };
}
