// Keys derived for reading, kept for the page's life by passphrase and salt so that the records
// of one push (one salt) cost one key derivation. Page memory only: never written anywhere, and
// dropped whole when a passphrase is forgotten (sign-out).

/** Salts kept per passphrase; records that salt every row would otherwise fill memory. */
const maxKeysPerPassphrase = 1024;

/** @type {Map<string, Map<string, Promise<CryptoKey>>>} */
const keysByPassphrase = new Map();

const saltId = (salt) => Array.from(salt, (b) => b.toString(16).padStart(2, '0')).join('');

/**
 * The key for the passphrase and salt, derived by `derive` on first use and kept. A derivation
 * that fails is not kept; its failure reaches the caller.
 * @param {string} passphrase
 * @param {Uint8Array} salt
 * @param {(passphrase: string, salt: Uint8Array) => Promise<CryptoKey>} derive
 * @returns {Promise<CryptoKey>}
 */
export function cachedDerivedKey(passphrase, salt, derive) {
  let keys = keysByPassphrase.get(passphrase);
  if (!keys) {
    keys = new Map();
    keysByPassphrase.set(passphrase, keys);
  }
  const id = saltId(salt);
  let key = keys.get(id);
  if (key) return key;
  if (keys.size >= maxKeysPerPassphrase) keys.delete(keys.keys().next().value);
  key = derive(passphrase, salt.slice());
  keys.set(id, key);
  key.catch(() => {
    if (keys.get(id) === key) keys.delete(id);
  });
  return key;
}

/** Drops every kept key (with the passphrases they were kept by). */
export function forgetDerivedKeys() {
  keysByPassphrase.clear();
}
