// The schools' passphrases, in page memory only: never written to the database, local storage,
// a file, the console, an error text or a request. Gone when the page closes.

import { getCloudEncryptionStatus } from '../../native/commands.js';
import { forgetDerivedKeys } from './derivedKeys.js';
import { forgetBackup } from './lastBackup.js';

/** The shortest passphrase the engine encrypts with. */
export const minPassphraseLength = 6;
/** The shortest configured key (CLOUD_ENCRYPTION_KEY) used as a passphrase, in characters. */
export const minConfiguredKeyLength = 8;

/** @type {Map<string, string>} */
const passphraseCache = new Map();
const cacheKey = (schoolId) => String(schoolId);

/**
 * Keeps a school's passphrase for this page's life (until `forgetPassphrase`).
 * @param {number} schoolId
 * @param {string} passphrase
 */
export function rememberPassphrase(schoolId, passphrase) {
  if (typeof passphrase === 'string' && passphrase !== '') passphraseCache.set(cacheKey(schoolId), passphrase);
}

/**
 * The school's kept passphrase, or null.
 * @param {number} schoolId
 * @returns {string|null}
 */
export function cachedPassphrase(schoolId) {
  return passphraseCache.get(cacheKey(schoolId)) ?? null;
}

/**
 * Drops the school's kept passphrase (sign-out), and with it every key derived for reading and
 * what this session remembers of the school's last whole backup.
 * @param {number} schoolId
 */
export function forgetPassphrase(schoolId) {
  passphraseCache.delete(cacheKey(schoolId));
  forgetDerivedKeys();
  forgetBackup(schoolId);
}

/**
 * The passphrase to encrypt the school's data with: the kept one when it has at least 6
 * characters; else the configured key (CLOUD_ENCRYPTION_KEY) when it has at least 8, which is
 * then kept for the school; else null. A failing key query counts as no key. Never rejects.
 * @param {number} schoolId
 * @returns {Promise<string|null>}
 */
export async function resolvePassphrase(schoolId) {
  const cached = cachedPassphrase(schoolId);
  if (cached !== null && cached.length >= minPassphraseLength) return cached;
  try {
    const status = await getCloudEncryptionStatus();
    if (status?.configured === true && typeof status.key === 'string' && status.key.length >= minConfiguredKeyLength) {
      passphraseCache.set(cacheKey(schoolId), status.key);
      return status.key;
    }
  } catch {
    // No key to be had: the caller asks for a passphrase instead.
  }
  return null;
}
