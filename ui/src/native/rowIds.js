// New rows of the synced tables take their ids from a block of this installation's own, so that
// rows made on two computers of one school never share a key in the row sync (a synced row is
// named by its table and id). Block b holds the ids b × 2^32 + 1 … (b + 1) × 2^32 − 1; block 0
// holds the rows made before blocks, by every computer alike. The block is drawn from the device
// id once per database and kept in a local table that is never synced or backed up; a pull that
// finds another computer's record inside it moves this installation to a new block.
//
// Every insert into a synced table keyed by `id` takes the id from `newRowId` (one row) or
// `newRowIds` (an INSERT … SELECT of many rows); the layer check refuses one that does not.

import { getOrCreateDeviceId } from './commands.js';
import { blockIdTableNames } from './tables.js';

/** Ids per block. */
export const idBlockSize = 2 ** 32;
/** Blocks 1 … idBlockCount − 1 are drawn: the largest id stays below 2^53, exact in the page. */
export const idBlockCount = 2 ** 21;

const blockTable = 'local_id_block';
const markTable = 'local_id_marks';

/** Makes the block table where missing (one row: the block and the device id it was drawn for). */
export const idBlockStatement = `CREATE TABLE IF NOT EXISTS ${blockTable} (
  slot INTEGER PRIMARY KEY CHECK (slot = 1),
  block INTEGER NOT NULL,
  device_id TEXT
)`;

/** The synced tables whose rows are named by `id`: the tables whose inserts take block ids. */
export const blockIdTables = blockIdTableNames;

// Per table, the highest id the table ever took in this installation's block, kept by triggers
// as SQLite keeps AUTOINCREMENT's: the id of a row deleted from the top of the block is never
// handed out again (a new student must not take over a deleted one's bills, nor a new row the
// deleted row's record in the cloud). Kept apart from SQLite's own, which rows of higher blocks
// pulled from other computers carry past the block.
const markUpdate = (table) =>
  `UPDATE ${markTable} SET highest = CASE WHEN highest / ${idBlockSize} = NEW.id / ${idBlockSize} ` +
  `THEN MAX(highest, NEW.id) ELSE NEW.id END WHERE table_name = '${table}';`;
const markTrigger = (table, suffix, event) =>
  `CREATE TRIGGER IF NOT EXISTS local_id_mark_${table}_${suffix} AFTER ${event} ON ${table} ` +
  `WHEN NEW.id / ${idBlockSize} = (SELECT block FROM ${blockTable} WHERE slot = 1) BEGIN ${markUpdate(table)} END`;

/** Makes the marks' table where missing. */
const idMarkTableStatement = `CREATE TABLE IF NOT EXISTS ${markTable} (
  table_name TEXT PRIMARY KEY,
  highest INTEGER NOT NULL
)`;

/** A row per block table and the triggers that keep it, where missing. */
const idMarkStatements = blockIdTableNames.flatMap((table) => [
  `INSERT OR IGNORE INTO ${markTable} (table_name, highest) VALUES ('${table}', 0)`,
  markTrigger(table, 'insert', 'INSERT'),
  markTrigger(table, 'update', 'UPDATE OF id'),
]);

function checkedTable(table) {
  if (!blockIdTables.includes(table)) throw new Error(`${table} takes no block ids`);
  return table;
}

// The block's first id less one; null (so the row takes SQLite's own next id) while the
// installation has no block yet.
const blockStart = `b.block * ${idBlockSize}`;
const blockEnd = `(b.block + 1) * ${idBlockSize}`;
const highestInBlock = (table) => `(SELECT MAX(id) FROM ${table} WHERE id > ${blockStart} AND id < ${blockEnd})`;
// The highest id the table ever took in the block (see the marks above).
const highestTakenInBlock = (table) =>
  `(SELECT highest FROM ${markTable} WHERE table_name = '${table}' AND highest > ${blockStart} AND highest < ${blockEnd})`;

/**
 * The SQL expression of the next free id of this installation's block in `table`: one more than
 * the highest id of the block in use or, higher still, taken before. Evaluated once per statement,
 * so it names one row; an INSERT … SELECT of several rows takes `newRowIds`.
 * @param {string} table one of `blockIdTables` (anything else throws)
 * @returns {string}
 */
export function newRowId(table) {
  const name = checkedTable(table);
  const highest = `MAX(COALESCE(${highestInBlock(name)}, ${blockStart}), COALESCE(${highestTakenInBlock(name)}, ${blockStart}))`;
  return `(SELECT ${highest} + 1 FROM ${blockTable} AS b WHERE b.slot = 1)`;
}

/**
 * The SQL expression of consecutive free ids for the rows of an INSERT … SELECT: `newRowId` for
 * its first row, one more for each further row.
 * @param {string} table one of `blockIdTables`
 * @returns {string}
 */
export function newRowIds(table) {
  return `(${newRowId(table)} + ROW_NUMBER() OVER () - 1)`;
}

/**
 * The SQL expression of the highest id of this installation's block in `table`: inside a unit,
 * right after a statement took `newRowId`, the id that statement gave.
 * @param {string} table one of `blockIdTables`
 */
export function lastRowId(table) {
  const name = checkedTable(table);
  return `(SELECT ${highestInBlock(name)} FROM ${blockTable} AS b WHERE b.slot = 1)`;
}

/** The block of an id, or null for an id that is not a positive safe integer. */
export function blockOf(id) {
  const n = typeof id === 'string' && /^\d+$/.test(id) ? Number(id) : id;
  return Number.isSafeInteger(n) && n > 0 ? Math.floor(n / idBlockSize) : null;
}

/** A block drawn from a text: the same text always gives the same block, never block 0. */
export function blockFromText(text) {
  let h = 0x811c9dc5;
  for (let i = 0; i < text.length; i += 1) h = Math.imul(h ^ text.charCodeAt(i), 0x01000193);
  h = Math.imul(h ^ (h >>> 15), 0x2c1b3c6d);
  h ^= h >>> 12;
  return 1 + ((h >>> 0) % (idBlockCount - 1));
}

function randomBlock() {
  const [n] = crypto.getRandomValues(new Uint32Array(1));
  return 1 + (n % (idBlockCount - 1));
}

/**
 * The installation's block and the device id it was drawn for, or null when it has none.
 * Rejects when the database refuses.
 * @returns {Promise<{block: number, deviceId: string|null}|null>}
 */
export async function currentIdBlock(db) {
  const [row] = await db.select(`SELECT block, device_id FROM ${blockTable} WHERE slot = 1`, []);
  return row ? { block: Number(row.block), deviceId: row.device_id ?? null } : null;
}

/** Every statement that makes the block's tables and triggers where missing, in order. */
export const idBlockStatements = Object.freeze([idBlockStatement, idMarkTableStatement, ...idMarkStatements]);

const unitOf = (queries) => queries.map((query) => ({ query, values: [] }));

/**
 * Makes the block and marks tables and the marks' triggers where missing and, when the
 * installation has no block yet, draws one from its device id (a random one when the device id
 * cannot be had). Never rejects: without a block, new rows take SQLite's own next id, as before
 * blocks, and without the triggers, the highest id in use; the next start tries again.
 */
export async function ensureIdBlock(db) {
  try {
    await db.executeUnit(unitOf([idBlockStatement, idMarkTableStatement]));
    try {
      await db.executeUnit(unitOf(idMarkStatements));
    } catch {
      // A table the triggers need is missing: new ids then follow the rows in use.
    }
    if (await currentIdBlock(db)) return;
    let deviceId = null;
    try {
      deviceId = await getOrCreateDeviceId();
    } catch {
      deviceId = null;
    }
    const block = typeof deviceId === 'string' && deviceId !== '' ? blockFromText(deviceId) : randomBlock();
    await db.execute(`INSERT OR IGNORE INTO ${blockTable} (slot, block, device_id) VALUES (1, ?, ?)`, [block, deviceId]);
  } catch {
    // Tried again at the next start.
  }
}

/**
 * Moves the installation to a new block, drawn at random outside `taken` (blocks seen in use by
 * other computers). Answers the new block. Rejects when the database refuses.
 * @param {Iterable<number>} taken
 * @returns {Promise<number>}
 */
export async function moveIdBlock(db, taken) {
  const avoid = new Set(taken);
  const current = await currentIdBlock(db);
  if (current) avoid.add(current.block);
  let block = randomBlock();
  while (avoid.has(block)) block = randomBlock();
  await db.execute(
    `INSERT INTO ${blockTable} (slot, block, device_id) VALUES (1, ?, ?) ON CONFLICT(slot) DO UPDATE SET block = excluded.block`,
    [block, current?.deviceId ?? null],
  );
  return block;
}
