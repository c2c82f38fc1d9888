// The backup file format: one school's data as a JSON envelope, and the one encryption format
// of the program (`EncryptedText`) that backup files, cloud vault entries and synced rows share.
// Other installations read these files, so every constant here is part of the format.
//
// EncryptedText = standard padded Base64 of
//   salt (16 random bytes) ‖ IV (12 random bytes) ‖ AES-256-GCM ciphertext ‖ 16-byte tag,
// keyed by PBKDF2-HMAC-SHA-256 over the passphrase's UTF-8 bytes and that salt, 120,000
// iterations, no additional authenticated data. Every text carries its own random IV; backup
// files and the vault draw a fresh salt each time, while a row push encrypts all its rows under
// one salt and key (each row still a complete EncryptedText that any reader opens alone).

import { getDatabase } from '../../native/database.js';
import { errorText } from '../../native/errorText.js';
import { backupTableNames } from '../../native/tables.js';
import { cachedDerivedKey } from './derivedKeys.js';

/** The envelope's format tag. */
export const backupFormat = 'tessary.bak.v1';

/** Thrown by `decryptBackup` when the text decodes to fewer bytes than any backup can have. */
export const backupTooSmallText = 'Backup file is corrupt or too small.';
/** Thrown by `decryptBackup` when AES-GCM refuses the bytes: the two causes look the same. */
export const wrongPassphraseText = 'Wrong passphrase or corrupt backup.';

export const pbkdf2Iterations = 120000;
export const saltLength = 16;
export const ivLength = 12;
const headerLength = saltLength + ivLength;
// Salt, IV and at least one byte after them; anything shorter cannot be a backup.
const minimumDecodedLength = headerLength + 1;
// String.fromCharCode takes its bytes as call arguments, which engines limit.
const base64SliceBytes = 32768;

const selectBySchool = (table) => `SELECT * FROM ${table} WHERE school_id = ?`;

/**
 * The tables of a snapshot, each with the statement that reads it (one parameter: the school
 * id), in the catalogue's order: parents before the tables whose rows refer to them; restore
 * writes them back in this order.
 * @type {ReadonlyArray<Readonly<{table: string, sql: string}>>}
 */
export const snapshotTables = Object.freeze(
  backupTableNames.map((table) =>
    Object.freeze({
      table,
      sql:
        table === 'schools'
          ? 'SELECT id, school_name, school_code, phone, email, username, password_hash, created_at FROM schools WHERE id = ?'
          : selectBySchool(table),
    }),
  ),
);

/** @param {unknown} error */
function isMissingTable(error) {
  return /\bno such table\b/i.test(errorText(error));
}

/**
 * @typedef {object} BackupEnvelope
 * @property {string} format always `backupFormat`
 * @property {string} created_at ISO-8601 UTC time taken after the last table was read
 * @property {number} school_id
 * @property {string} school_code
 * @property {Record<string, object[]>} tables one member per snapshot table, in list order
 */

/**
 * Reads one school's rows from every snapshot table, one statement at a time.
 * A table missing from an older database is stored as an empty list. Any other failed read
 * rejects the whole snapshot: storing an empty list for a table that exists would make a
 * restore of this backup delete that table's rows.
 * @param {number} schoolId
 * @param {string} schoolCode
 * @returns {Promise<BackupEnvelope>}
 */
export async function buildSnapshot(schoolId, schoolCode) {
  const db = await getDatabase();
  const tables = {};
  for (const { table, sql } of snapshotTables) {
    try {
      tables[table] = await db.select(sql, [schoolId]);
    } catch (error) {
      if (!isMissingTable(error)) throw error;
      tables[table] = [];
    }
  }
  return {
    format: backupFormat,
    created_at: new Date().toISOString(),
    school_id: schoolId,
    school_code: schoolCode,
    tables,
  };
}

const pad = (value, width) => String(value).padStart(width, '0');

/**
 * "tessary-<code>-YYYYMMDD-HHMM.tessary.bak" in local time. Every UTF-16 unit of the code
 * outside A-Z a-z 0-9 _ - becomes "_" (so a character beyond the BMP becomes two).
 * @param {string} schoolCode
 */
export function makeBackupFileName(schoolCode) {
  const code = String(schoolCode).replace(/[^A-Za-z0-9_-]/g, '_');
  const now = new Date();
  const date = pad(now.getFullYear(), 4) + pad(now.getMonth() + 1, 2) + pad(now.getDate(), 2);
  const time = pad(now.getHours(), 2) + pad(now.getMinutes(), 2);
  return `tessary-${code}-${date}-${time}.tessary.bak`;
}

function subtleCrypto() {
  return globalThis.crypto.subtle;
}

/**
 * The AES-256-GCM key for a passphrase and salt (not extractable; encrypt and decrypt).
 * Failures of the crypto interface itself reach the caller unchanged.
 * @param {string} passphrase
 * @param {Uint8Array} salt
 * @returns {Promise<CryptoKey>}
 */
export async function deriveBackupKey(passphrase, salt) {
  const subtle = subtleCrypto();
  const base = await subtle.importKey('raw', new TextEncoder().encode(passphrase), 'PBKDF2', false, ['deriveKey']);
  return subtle.deriveKey(
    { name: 'PBKDF2', hash: 'SHA-256', salt, iterations: pbkdf2Iterations },
    base,
    { name: 'AES-GCM', length: 256 },
    false,
    ['encrypt', 'decrypt'],
  );
}

/**
 * @typedef {object} SealingKey a salt and the key derived from it, for encrypting many texts
 * @property {Uint8Array} salt
 * @property {CryptoKey} key
 */

/**
 * Draws a fresh salt and derives its key (one PBKDF2 derivation). Failures of the crypto
 * interface reach the caller unchanged.
 * @param {string} passphrase
 * @returns {Promise<SealingKey>}
 */
export async function createSealingKey(passphrase) {
  const salt = globalThis.crypto.getRandomValues(new Uint8Array(saltLength));
  return { salt, key: await deriveBackupKey(passphrase, salt) };
}

/**
 * Encrypts text into an `EncryptedText` under a sealing key, with a fresh random IV.
 * @param {string} plaintext
 * @param {SealingKey} sealing
 * @returns {Promise<string>}
 */
export async function encryptWithKey(plaintext, { salt, key }) {
  const iv = globalThis.crypto.getRandomValues(new Uint8Array(ivLength));
  const sealed = new Uint8Array(
    await subtleCrypto().encrypt({ name: 'AES-GCM', iv }, key, new TextEncoder().encode(plaintext)),
  );
  const bytes = new Uint8Array(headerLength + sealed.length);
  bytes.set(salt, 0);
  bytes.set(iv, saltLength);
  bytes.set(sealed, headerLength);
  return bytesToBase64(bytes);
}

/**
 * Encrypts text under a passphrase into an `EncryptedText` with its own fresh salt and IV. The
 * passphrase's length is the caller's business.
 * @param {string} plaintext
 * @param {string} passphrase
 * @returns {Promise<string>}
 */
export async function encryptBackup(plaintext, passphrase) {
  return encryptWithKey(plaintext, await createSealingKey(passphrase));
}

/**
 * Decrypts an `EncryptedText`. Rejects with an Error whose message is `backupTooSmallText`
 * (under 29 decoded bytes) or `wrongPassphraseText` (wrong passphrase, altered or truncated
 * bytes); invalid Base64 and crypto-interface failures reach the caller unchanged. Invalid
 * UTF-8 in the result becomes U+FFFD.
 * @param {string} encryptedText
 * @param {string} passphrase
 * @returns {Promise<string>}
 */
export async function decryptBackup(encryptedText, passphrase) {
  const bytes = base64ToBytes(encryptedText);
  if (bytes.length < minimumDecodedLength) throw new Error(backupTooSmallText);
  const salt = bytes.subarray(0, saltLength);
  const iv = bytes.subarray(saltLength, headerLength);
  // Texts of one push share their salt: the key is derived once and kept (derivedKeys.js).
  const key = await cachedDerivedKey(passphrase, salt, deriveBackupKey);
  let plain;
  try {
    plain = await subtleCrypto().decrypt({ name: 'AES-GCM', iv }, key, bytes.subarray(headerLength));
  } catch {
    throw new Error(wrongPassphraseText);
  }
  return new TextDecoder().decode(plain);
}

/**
 * Standard padded Base64 of the bytes. The binary string is built in slices but encoded once:
 * encoding slice by slice would put padding in the middle of the text.
 * @param {Uint8Array | ArrayBuffer} bytes
 */
export function bytesToBase64(bytes) {
  const view = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  const parts = [];
  for (let start = 0; start < view.length; start += base64SliceBytes) {
    parts.push(String.fromCharCode.apply(null, view.subarray(start, start + base64SliceBytes)));
  }
  return btoa(parts.join(''));
}

/**
 * Decodes Base64 with the platform's forgiving decoder: ASCII white space (line-wrapped files)
 * is skipped and missing padding accepted; any other foreign character throws.
 * @param {string} text
 */
export function base64ToBytes(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
