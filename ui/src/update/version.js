// Version arithmetic, the update manifest parser and the remembered pending install: the parts of
// the update check that need neither the network nor a dialog.

import { defaultDownloadUrl } from '../config/updateSite.js';

/** Web storage key holding the version an installer was last started for. */
export const pendingUpdateKey = 'tessary_pending_update_version';

/** The integer of each dotted part: "v1.3.4-beta+7" gives [1, 3, 4]; "1.a.3" gives [1, 0, 3]. */
function versionParts(version) {
  let text = String(version ?? '');
  if (text.startsWith('v') || text.startsWith('V')) text = text.slice(1);
  text = text.split('-')[0].split('+')[0];
  return text.split('.').map((part) => {
    const digits = /^[0-9]+/.exec(part);
    return digits ? Number(digits[0]) : 0;
  });
}

/**
 * Compares two version texts part by part, a missing part counting as 0. An optional leading
 * "v" and any "-" or "+" suffix are ignored, so v1.3.4, 1.3.4.0, 1.3.4-beta and 1.3.4+7 are equal.
 * @param {string} a
 * @param {string} b
 * @returns {number} negative when a is older, 0 when equal, positive when a is newer
 */
export function compareVersions(a, b) {
  const left = versionParts(a);
  const right = versionParts(b);
  for (let i = 0; i < Math.max(left.length, right.length); i += 1) {
    const difference = (left[i] ?? 0) - (right[i] ?? 0);
    if (difference !== 0) return difference;
  }
  return 0;
}

function storage() {
  return globalThis.localStorage;
}

/** Remembers that an installer was started for this version. Storage failures are ignored. */
export function setPendingUpdate(version) {
  try {
    storage().setItem(pendingUpdateKey, String(version ?? '').trim());
  } catch {
    // Nothing remembered: the next check simply prompts again.
  }
}

export function clearPendingUpdate() {
  try {
    storage().removeItem(pendingUpdateKey);
  } catch {
    // Nothing to forget.
  }
}

/** @returns {string | null} the remembered version; null when none or unreadable */
export function getPendingUpdate() {
  try {
    return storage().getItem(pendingUpdateKey);
  } catch {
    return null;
  }
}

/**
 * Parses version.json as the update site serves it. Throws a syntax error for text that is not
 * JSON and "version.json missing version" when it names no version. An installer address that
 * is blank or neither https:// nor http:// is replaced by the update site's default.
 * @param {string} text
 * @returns {{version: string, downloadUrl: string, sha256?: string, mandatory?: boolean, message?: string}}
 */
export function parseManifest(text) {
  let body = String(text ?? '');
  if (body.startsWith('\uFEFF')) body = body.slice(1);
  const manifest = JSON.parse(body.trim());
  if (manifest === null || typeof manifest !== 'object' || manifest.version === undefined ||
      manifest.version === null || manifest.version === '') {
    throw new Error('version.json missing version');
  }
  const downloadUrl = String(manifest.downloadUrl ?? '').trim();
  const usable = downloadUrl !== '' && (downloadUrl.startsWith('https://') || downloadUrl.startsWith('http://'));
  manifest.downloadUrl = usable ? downloadUrl : defaultDownloadUrl;
  return manifest;
}

/**
 * Whether to offer the update. Not when the remote version is not newer (the pending version is
 * then forgotten), and not once when the running version has reached the pending one (which is
 * then forgotten, so the next check decides afresh). A pending version not yet reached is offered
 * again: its install did not complete.
 * @param {string} remote the manifest's version
 * @param {string} current the running version
 */
export function shouldPromptUpdate(remote, current) {
  if (compareVersions(remote, current) <= 0) {
    clearPendingUpdate();
    return false;
  }
  const pending = getPendingUpdate();
  if (pending && compareVersions(current, pending) >= 0) {
    clearPendingUpdate();
    return false;
  }
  return true;
}
