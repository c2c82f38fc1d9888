// What this computer last pushed or pulled of each synced row, so that a push sends only the
// rows that changed and a pull passes over the records it already holds. Kept per school, table
// and row key in a local table that is never synced and never backed up. The table is made once
// a run, before its first use (runContext.js); one that is missing all the same is made again, and
// one that cannot be read is made again empty, and the next push then sends every row, as a
// first push does.

const fingerprintTable = 'sync_row_fingerprints';
const pullMarkTable = 'sync_pull_marks';

/** The statements that make the fingerprint and pull-mark tables where missing. */
export const rowTableStatements = [
  `CREATE TABLE IF NOT EXISTS ${fingerprintTable} (
    school_id INTEGER NOT NULL,
    table_name TEXT NOT NULL,
    row_key TEXT NOT NULL,
    row_hash TEXT NOT NULL,
    cipher_hash TEXT NOT NULL,
    PRIMARY KEY (school_id, table_name, row_key)
  )`,
  `CREATE TABLE IF NOT EXISTS ${pullMarkTable} (
    school_id INTEGER PRIMARY KEY,
    newest_stamp TEXT NOT NULL
  )`,
];

/**
 * A 64-bit fingerprint of a text as 16 hexadecimal digits: two 32-bit multiplicative hashes
 * mixed at the end. Not a secret and not a defence: it only tells a changed row from an
 * unchanged one, on this computer.
 * @param {string} text
 */
export function fingerprintOf(text) {
  let h1 = 0xdeadbeef ^ text.length;
  let h2 = 0x41c6ce57 ^ text.length;
  for (let i = 0; i < text.length; i += 1) {
    const c = text.charCodeAt(i);
    h1 = Math.imul(h1 ^ c, 2654435761);
    h2 = Math.imul(h2 ^ c, 1597334677);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return (h1 >>> 0).toString(16).padStart(8, '0') + (h2 >>> 0).toString(16).padStart(8, '0');
}

/** The map key of a row. */
export const rowId = (table, rowKey) => `${table}\u0000${rowKey}`;

const unitOf = (queries) => queries.map((query) => ({ query, values: [] }));

/**
 * Makes the fingerprint and pull-mark tables where missing, in one unit. Rejects when the
 * database refuses.
 * @param {import('../../native/database.js').SqlDatabase} db
 */
export async function createTables(db) {
  await db.executeUnit(unitOf(rowTableStatements));
}

/** Drops and makes again the fingerprint table; failures are swallowed (the caller goes on without). */
async function rebuild(db) {
  try {
    await db.executeUnit(unitOf([`DROP TABLE IF EXISTS ${fingerprintTable}`, ...rowTableStatements]));
  } catch {
    // Without the table every push sends every row; the next push tries again.
  }
}

/**
 * `read()`, and when it fails, the tables made where missing and `read()` once more: a table
 * dropped since the run made it is there again. Rejects with the failure of the last try.
 */
async function readMaking(db, read) {
  try {
    return await read();
  } catch {
    await createTables(db);
    return read();
  }
}

/**
 * @typedef {object} Fingerprint
 * @property {string} row fingerprint of the row's payload text as last pushed or pulled
 * @property {string} cipher fingerprint of the record's `payload_cipher` as last pushed or pulled
 */

/**
 * The school's fingerprints by `rowId`. A missing table is made again; one that still cannot be
 * read is made again empty and answers an empty map (`rebuilt` true). Never rejects.
 * @param {import('../../native/database.js').SqlDatabase} db
 * @param {number} schoolId
 * @returns {Promise<{prints: Map<string, Fingerprint>, rebuilt: boolean}>}
 */
export async function loadFingerprints(db, schoolId) {
  const prints = new Map();
  try {
    const rows = await readMaking(db, () =>
      db.select(`SELECT table_name, row_key, row_hash, cipher_hash FROM ${fingerprintTable} WHERE school_id = ?`, [schoolId]),
    );
    for (const r of rows) {
      if (typeof r.row_hash !== 'string' || typeof r.cipher_hash !== 'string') continue;
      prints.set(rowId(String(r.table_name), String(r.row_key)), { row: r.row_hash, cipher: r.cipher_hash });
    }
    return { prints, rebuilt: false };
  } catch {
    await rebuild(db);
    return { prints, rebuilt: true };
  }
}

/** Fingerprints per written statement (5 parameters each, well under the database's limit). */
const rowsPerWrite = 200;

/** Row keys per read of chosen fingerprints. */
const chosenReadSize = 500;

/**
 * The school's fingerprints of the given rows only, by `rowId`. Rejects when the table cannot
 * be read (the caller then loads them all with `loadFingerprints`, which makes the table again).
 * @param {import('../../native/database.js').SqlDatabase} db
 * @param {number} schoolId
 * @param {Array<{table: string, rowKey: string}>} rows
 * @returns {Promise<Map<string, Fingerprint>>}
 */
export async function loadFingerprintsOf(db, schoolId, rows) {
  const prints = new Map();
  const keysByTable = new Map();
  for (const { table, rowKey } of rows) {
    if (!keysByTable.has(table)) keysByTable.set(table, []);
    keysByTable.get(table).push(rowKey);
  }
  for (const [table, keys] of keysByTable) {
    for (let start = 0; start < keys.length; start += chosenReadSize) {
      const chosen = keys.slice(start, start + chosenReadSize);
      const found = await db.select(
        `SELECT row_key, row_hash, cipher_hash FROM ${fingerprintTable} WHERE school_id = ? AND table_name = ? ` +
          `AND row_key IN (${chosen.map(() => '?').join(', ')})`,
        [schoolId, table, ...chosen],
      );
      for (const r of found) {
        if (typeof r.row_hash !== 'string' || typeof r.cipher_hash !== 'string') continue;
        prints.set(rowId(table, String(r.row_key)), { row: r.row_hash, cipher: r.cipher_hash });
      }
    }
  }
  return prints;
}

/**
 * Stores fingerprints of the school's rows as one unit. Answers false when they could not be
 * stored (those rows are then sent again by the next push). Never rejects.
 * @param {import('../../native/database.js').SqlDatabase} db
 * @param {number} schoolId
 * @param {Array<{table: string, rowKey: string, row: string, cipher: string}>} entries
 * @returns {Promise<boolean>}
 */
export async function saveFingerprints(db, schoolId, entries) {
  if (entries.length === 0) return true;
  // Many rows a statement: a pull of 30,000 rows writes 150 statements, not 30,000.
  const statements = [];
  for (let start = 0; start < entries.length; start += rowsPerWrite) {
    const some = entries.slice(start, start + rowsPerWrite);
    statements.push({
      query:
        `INSERT INTO ${fingerprintTable} (school_id, table_name, row_key, row_hash, cipher_hash) VALUES ` +
        some.map(() => '(?, ?, ?, ?, ?)').join(', ') +
        ' ON CONFLICT(school_id, table_name, row_key) DO UPDATE SET row_hash = excluded.row_hash, cipher_hash = excluded.cipher_hash',
      values: some.flatMap((e) => [schoolId, e.table, e.rowKey, e.row, e.cipher]),
    });
  }
  try {
    await db.executeUnit(statements);
    return true;
  } catch {
    return false;
  }
}

/**
 * Forgets the school's fingerprints (after a restore: every row is pushed once again). A table
 * that cannot be cleared is dropped. Never rejects.
 * @param {import('../../native/database.js').SqlDatabase} db
 * @param {number} schoolId
 */
export async function forgetFingerprints(db, schoolId) {
  try {
    await db.execute(`DELETE FROM ${fingerprintTable} WHERE school_id = ?`, [schoolId]);
  } catch (error) {
    if (!/\bno such table\b/i.test(String(error?.message ?? error))) await rebuild(db);
  }
}

/**
 * The newest record time this computer merged from the cloud for the school, or null. A missing
 * table is made again. Never rejects.
 * @returns {Promise<string|null>}
 */
export async function loadPullMark(db, schoolId) {
  try {
    const rows = await readMaking(db, () => db.select(`SELECT newest_stamp FROM ${pullMarkTable} WHERE school_id = ?`, [schoolId]));
    const stamp = rows[0]?.newest_stamp;
    return typeof stamp === 'string' && !Number.isNaN(Date.parse(stamp)) ? stamp : null;
  } catch {
    return null;
  }
}

/**
 * Stores the newest merged record time; answers false when it could not. Never rejects.
 * @returns {Promise<boolean>}
 */
export async function savePullMark(db, schoolId, stamp) {
  try {
    await db.execute(
      `INSERT INTO ${pullMarkTable} (school_id, newest_stamp) VALUES (?, ?) ` +
        'ON CONFLICT(school_id) DO UPDATE SET newest_stamp = excluded.newest_stamp',
      [schoolId, stamp],
    );
    return true;
  } catch {
    return false;
  }
}
