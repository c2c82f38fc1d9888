// Is the computer online? The web view's network flag, then a request to the update site.

import { manifestUrl } from '../../config/updateSite.js';

/**
 * How long the probe waits. A probe that never ends would hold its school's sync run, and with
 * it every later run, for good.
 */
export const onlineProbeTimeoutMs = 15000;

const networkFlag = () => globalThis.navigator?.onLine !== false;

/**
 * False when the web view reports no network. Otherwise sends a HEAD request, uncached and in
 * no-cors mode, to the update manifest ("?t=<ms>" appended): true when it completes (whatever
 * it answers), else the network flag again. Never rejects.
 * @returns {Promise<boolean>}
 */
export async function isOnline() {
  if (!networkFlag()) return false;
  try {
    await fetch(`${manifestUrl}?t=${Date.now()}`, {
      method: 'HEAD',
      mode: 'no-cors',
      cache: 'no-store',
      signal: AbortSignal.timeout(onlineProbeTimeoutMs),
    });
    return true;
  } catch {
    return networkFlag();
  }
}
