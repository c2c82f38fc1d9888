// The installation's device id, which every pushed record carries.

import { getOrCreateDeviceId } from '../../native/commands.js';

/** Used when the native side cannot give an id. */
export const deviceIdFallback = 'web-fallback';

/**
 * The device id from the native side, or "web-fallback" when it cannot be had. Never rejects.
 * @returns {Promise<string>}
 */
export async function getDeviceId() {
  try {
    const id = await getOrCreateDeviceId();
    return typeof id === 'string' && id !== '' ? id : deviceIdFallback;
  } catch {
    return deviceIdFallback;
  }
}
