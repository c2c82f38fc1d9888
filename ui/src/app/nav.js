// Moving around and signing out: the sidebar wiring, through the module gate, and the LOGOUT
// button with its closing sync. The router runs the wiring for each signed-in page it draws
// (main.js hands it `wireNav`), so this module imports the router and not the other way round.

import { navRoutes } from './modules.js';
import { forgetPassphrase, runSync, stopAutoSync } from '../sync/index.js';
import { applyAccent, defaultAccent } from './branding.js';
import { endSession, isSignedIn, session } from './session.js';
import { byId, on } from './dom.js';
import { canOpenModule } from './moduleGate.js';
import { openRoute } from './router.js';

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
