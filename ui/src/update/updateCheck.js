// The update check: asks the update site for version.json (through the native command, with a
// direct fetch from the web view as fallback), compares it with the running version and either
// hands over to the update prompt or reports the result.
//
// Two entry points share one busy flag, held until the whole sequence ends (failure message,
// prompt and install dialogs included): the quiet check, run at start-up and after every sign-in,
// and the manual check behind the CHECK FOR UPDATES buttons.

import { appVersion, fetchRemoteVersionJson } from '../native/commands.js';
import { hasNativeBridge } from '../native/bridge.js';
import { errorText } from '../native/errorText.js';
import { manifestUrl, updateSiteHost } from '../config/updateSite.js';
import { showMessage } from '../app/dialog.js';
import { offerUpdate } from './updateDialogs.js';
import { clearPendingUpdate, compareVersions, parseManifest, shouldPromptUpdate } from './version.js';

export {
  clearPendingUpdate,
  compareVersions,
  getPendingUpdate,
  parseManifest,
  pendingUpdateKey,
  setPendingUpdate,
  shouldPromptUpdate,
} from './version.js';
export { offerUpdate } from './updateDialogs.js';

/** What the manual check shows in place of a version outside the desktop shell. */
export const browserPreviewVersion = 'unknown (browser preview)';

// Page memory: both reset only by a page load.
let updateCheckBusy = false;
let updateErrorShown = false;

/**
 * @typedef {object} CheckResult
 * @property {object|null} info the parsed manifest, or null
 * @property {string} [error] why there is no manifest; present when `info` is null
 */

/** The manifest address with a cache breaker, so no cache between us and the site answers. */
function freshManifestUrl() {
  return `${manifestUrl}?t=${Date.now()}`;
}

/**
 * Fetches and parses the manifest through the native command.
 * @returns {Promise<object|null>} the manifest; null on any failure (the reason is dropped: the
 *   browser fetch is tried next and only its error reaches the user)
 */
export async function fetchManifestViaCommand() {
  try {
    const text = await fetchRemoteVersionJson({ url: freshManifestUrl() });
    return parseManifest(text);
  } catch {
    return null;
  }
}

/**
 * Fetches and parses the manifest straight from the web view, bypassing its cache.
 * @returns {Promise<CheckResult>} never rejects; a status that is not OK gives "HTTP <status>"
 */
export async function fetchManifestViaBrowser() {
  try {
    const response = await fetch(freshManifestUrl(), { cache: 'no-store' });
    if (!response.ok) return { info: null, error: `HTTP ${response.status}` };
    return { info: parseManifest(await response.text()) };
  } catch (error) {
    return { info: null, error: errorText(error) };
  }
}

/**
 * The manifest by the command, else by the browser fetch.
 * @returns {Promise<CheckResult>} never rejects; the error is the browser path's, or a fixed
 *   "Could not reach <host>/version.json" when that gave none
 */
export async function fetchManifest() {
  const viaCommand = await fetchManifestViaCommand();
  if (viaCommand) return { info: viaCommand };
  const viaBrowser = await fetchManifestViaBrowser();
  if (viaBrowser.info) return viaBrowser;
  return { info: null, error: viaBrowser.error || `Could not reach ${updateSiteHost}/version.json` };
}

/**
 * The running program's version as the desktop shell reports it.
 * @returns {Promise<string>} rejects when the shell cannot answer
 */
export function getAppVersion() {
  return appVersion();
}

/**
 * The running version: the shell's answer; "0.0.0" when the shell fails to answer (so every
 * published version is offered); null outside the desktop shell (a plain browser preview).
 * @returns {Promise<string|null>}
 */
export async function currentVersion() {
  try {
    return String(await getAppVersion());
  } catch (error) {
    if (!hasNativeBridge()) return null;
    console.warn('getVersion failed:', error);
    return '0.0.0';
  }
}

/**
 * The background check. Does nothing while another check runs. Shows only the first failure
 * after the page was loaded; later failures are silent. Offers the update when one is due and
 * waits until the prompt (and any install) has ended. Never rejects.
 * @returns {Promise<void>}
 */
export async function checkForUpdatesQuietly() {
  if (updateCheckBusy) return;
  updateCheckBusy = true;
  try {
    const { info, error } = await fetchManifest();
    if (!info) {
      if (error && !updateErrorShown) {
        updateErrorShown = true;
        await showMessage(
          `Update check failed.\n\n${error}\n\nYou can retry from Settings \u2192 CHECK FOR UPDATES.`,
          'error',
        );
      }
      return;
    }
    const current = await currentVersion();
    if (current === null || !shouldPromptUpdate(info.version, current)) return;
    await offerUpdate(info, current);
  } catch (error) {
    // Background work: a fault here must not surface as an unhandled rejection at start-up.
    console.warn('quiet update check failed:', error);
  } finally {
    updateCheckBusy = false;
  }
}

/**
 * The check behind the CHECK FOR UPDATES buttons: reports every outcome, or offers the update.
 * While another check runs it only says so.
 * @returns {Promise<void>}
 */
export async function checkForUpdates() {
  if (updateCheckBusy) {
    await showMessage('Update check already in progress. Please wait.', 'info');
    return;
  }
  updateCheckBusy = true;
  try {
    const current = (await currentVersion()) ?? browserPreviewVersion;
    const inShell = current !== browserPreviewVersion;
    const { info, error } = await fetchManifest();
    if (!info) {
      await showMessage(
        `Could not check for updates.\n\nYour version: ${current}\n\n${error || 'Network error'}`,
        'error',
      );
      return;
    }
    if (inShell && shouldPromptUpdate(info.version, current)) {
      await offerUpdate(info, current);
      return;
    }
    const upToDate = inShell && compareVersions(info.version, current) <= 0;
    if (upToDate) clearPendingUpdate();
    const summary = `You have ${current}\nLatest is ${info.version}`;
    if (upToDate) await showMessage(`${summary}\n\nYou are up to date.`, 'success');
    else await showMessage(`${summary}\n\nOpen the installed desktop app to download updates.`, 'info');
  } finally {
    updateCheckBusy = false;
  }
}
