// Where a pulled row meets a different row made here. Rows made on two computers before ids came
// from each installation's own block share ids; rows made apart can share a name that must be
// unique in the school (a staff account's user name, a fee type's code, an academic year's label).
// A pull must not write over such a row in silence:
//
//   - same id, different rows (their times of making differ; for rows never changed after they
//     are made, any difference): the row made here moves to a new id of this installation's
//     block, with every reference to it, and the pulled row takes the id. Nothing is lost; the
//     next push sends the moved row, so both computers end with both rows.
//   - same unique name, different rows: only one can stay. Both computers keep the one made
//     first (then the lower id, then the lower payload text): the same answer wherever it is
//     asked. A row made here that gives way is first kept in a backup file, and references to
//     it move to the row kept; the run's notes name what gave way.
//
// Table and column names in statement text come from the fixed catalogue only.

import { blockIdTables, lastRowId, newRowId } from '../../native/rowIds.js';
import { referencesTo, schoolTable, schoolTables } from '../../native/tables.js';

/** What a person calls a row of a table with a unique name, for the run's notes. */
const rowWords = { staff_users: 'Staff account', fee_types: 'Fee type', academic_years: 'Academic year' };

/** The synced tables whose rows carry a name unique in the school. */
const namedTables = schoolTables.filter((t) => t.synced && t.uniqueName !== null).map((t) => t.name);

const same = (a, b) => (a ?? null) === (b ?? null) || (a !== null && a !== undefined && b !== null && b !== undefined && String(a) === String(b));

/**
 * Whether the local row and the pulled one are different rows, though they share an id.
 * @param {string} table
 * @param {Record<string, unknown>} local
 * @param {Record<string, unknown>} pulled
 */
export function madeApart(table, local, pulled) {
  // Rows named otherwise than by id (a school, its settings) are one row per school.
  if (!blockIdTables.includes(table)) return false;
  const { madeAt } = schoolTable(table);
  if (madeAt !== null) {
    // A payload without the column (an older version's) says nothing of where the row was made.
    if (!(madeAt in pulled) || pulled[madeAt] === null || local[madeAt] === null || local[madeAt] === undefined) return false;
    return !same(local[madeAt], pulled[madeAt]);
  }
  return Object.keys(pulled).some((column) => column in local && !same(local[column], pulled[column]));
}

const canonical = (row) => JSON.stringify(Object.keys(row).sort().map((name) => [name, row[name]]));

/**
 * Of two different rows with one unique name, the one both computers keep: made first, then the
 * lower id, then the lower payload text. Answers 'local' or 'pulled'.
 */
export function keeper(table, local, pulled) {
  const { madeAt } = schoolTable(table);
  const at = (row) => (madeAt && typeof row[madeAt] === 'string' ? row[madeAt] : '');
  if (at(local) !== at(pulled) && at(local) !== '' && at(pulled) !== '') return at(local) < at(pulled) ? 'local' : 'pulled';
  const idOf = (row) => Number(row.id);
  if (idOf(local) !== idOf(pulled)) return idOf(local) < idOf(pulled) ? 'local' : 'pulled';
  return canonical(local) <= canonical(pulled) ? 'local' : 'pulled';
}

/** Whether the two rows hold the same data, apart from their ids and times of making. */
function sameData(table, a, b) {
  const { madeAt } = schoolTable(table);
  return Object.keys(b).every((column) => column === 'id' || column === madeAt || !(column in a) || same(a[column], b[column]));
}

/** The statements that point every reference to row `from` of the table at `to` (an SQL expression or `?`). */
function repointed(table, schoolId, from, to, toValues) {
  return referencesTo(table).map(({ table: child, column }) => ({
    query: `UPDATE ${child} SET ${column} = ${to} WHERE ${column} = ? AND school_id = ?`,
    values: [...toValues, from, schoolId],
  }));
}

// References may point nowhere for a moment inside the unit; they are checked when it ends.
const deferReferences = { query: 'PRAGMA defer_foreign_keys = ON', values: [] };

/**
 * The unit that moves the school's row `id` to the next free id of this installation's block,
 * with every reference to it.
 */
export function moveRowUnit(table, schoolId, id) {
  return [
    deferReferences,
    { query: `UPDATE ${table} SET id = ${newRowId(table)} WHERE id = ? AND school_id = ?`, values: [id, schoolId], expectChanges: 1 },
    ...repointed(table, schoolId, id, lastRowId(table), []),
  ];
}

/**
 * The unit that writes the pulled row (its statement) in place of the local row with the same
 * unique name, pointing the local row's references at the pulled one.
 */
export function replaceRowUnit(table, schoolId, local, statement, pulledId) {
  const units = [deferReferences];
  if (!same(local.id, pulledId)) units.push({ query: `DELETE FROM ${table} WHERE id = ? AND school_id = ?`, values: [local.id, schoolId] });
  units.push({ query: statement.query, values: statement.values, expectChanges: 1 });
  if (!same(local.id, pulledId)) units.push(...repointed(table, schoolId, local.id, '?', [pulledId]));
  return units;
}

/**
 * The note of a unique name that two computers gave to two rows: which one both keep, and where
 * the one made here that gave way is kept (`backupName`, or null when none made here gave way).
 */
export function nameNote(table, name, kept, backupName) {
  const what = `${rowWords[table] ?? table} "${name}" was made on two computers; both now keep the one made first`;
  if (kept === 'local') return `${what} (on this computer).`;
  if (backupName === null) return `${what}.`;
  return `${what} (on another computer). The one made here is kept in the backup ${backupName}.`;
}

/** Local rows read per statement (well under the database's limit of parameters). */
const readSize = 500;

/**
 * Finds, in a batch of pulled rows about to be written, the first that meets a different local row.
 * The local rows are read once per batch; the unique names also follow the batch's own rows, so
 * two pulled rows with one name meet each other too. `forget()` after anything changed the local
 * rows other than the batch's writes.
 * @param {import('../../native/database.js').SqlDatabase} db
 * @param {number} schoolId
 */
export function collisionFinder(db, schoolId) {
  /** Per table with a unique name: the rows by name, as the database and the pull's own writes have them. */
  let names = null;
  /** The rows of `names` that this pull wrote (not made here). */
  const pulledRows = new WeakSet();

  async function loadNames() {
    const loaded = new Map();
    for (const t of namedTables) {
      const rows = await db.select(`SELECT * FROM ${t} WHERE school_id = ?`, [schoolId]);
      loaded.set(t, new Map(rows.map((row) => [String(row[schoolTable(t).uniqueName]), row])));
    }
    return loaded;
  }

  async function localRows(batch) {
    const ids = new Map();
    for (const { table, row } of batch) {
      if (!blockIdTables.includes(table) || !Number.isSafeInteger(row.id)) continue;
      if (!ids.has(table)) ids.set(table, []);
      ids.get(table).push(row.id);
    }
    const found = new Map();
    for (const [table, list] of ids) {
      for (let start = 0; start < list.length; start += readSize) {
        const some = list.slice(start, start + readSize);
        const rows = await db.select(
          `SELECT * FROM ${table} WHERE school_id = ? AND id IN (${some.map(() => '?').join(', ')})`,
          [schoolId, ...some],
        );
        for (const row of rows) found.set(`${table}\u0000${row.id}`, row);
      }
    }
    return found;
  }

  return {
    forget() {
      names = null;
    },
    /**
     * The first statement of the batch (each `{table, row}`) that meets a different local row:
     * `{index, kind: 'id'|'name', local, pulledHere}` (`pulledHere`: the local row came with this
     * pull), or null when none does. Rejects when a read fails.
     */
    async first(batch) {
      names ??= await loadNames();
      const locals = await localRows(batch);
      for (let index = 0; index < batch.length; index += 1) {
        const { table, row } = batch[index];
        const nameColumn = schoolTable(table)?.uniqueName ?? null;
        const local = locals.get(`${table}\u0000${row.id}`);
        if (nameColumn && row[nameColumn] !== undefined) {
          const byName = names.get(table);
          const holder = byName.get(String(row[nameColumn]));
          if (holder && !same(holder.id, row.id)) return { index, kind: 'name', local: holder, pulledHere: pulledRows.has(holder) };
          if (holder && local && madeApart(table, local, row)) return { index, kind: 'name', local, pulledHere: false };
        }
        if (local && madeApart(table, local, row)) return { index, kind: 'id', local };
        if (nameColumn && row[nameColumn] !== undefined) {
          const byName = names.get(table);
          if (local && !same(local[nameColumn], row[nameColumn])) byName.delete(String(local[nameColumn]));
          byName.set(String(row[nameColumn]), row);
          pulledRows.add(row);
        }
      }
      return null;
    },
  };
}

/** Whether the local row that gives way to a pulled one holds data the pulled one lacks. */
export const losesData = (table, local, pulled) => !sameData(table, local, pulled);
