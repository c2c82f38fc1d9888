// The pull's writes: a pulled row turned into the statement that stores it in the pulling school,
// and the statements written in units.
//
// Only table names from the fixed list and column names the table really has go into statement
// text; every value is a positional parameter.

/** Statements per unit of work sent to the database. */
export const applyChunkSize = 200;

/**
 * The table's column names, read once per pull (`cache` holds them for the pull).
 * @param {import('../../native/database.js').SqlDatabase} db
 * @param {string} table a name from the fixed list
 * @param {Map<string, Promise<Set<string>>>} cache
 * @returns {Promise<Set<string>>}
 */
export function tableColumns(db, table, cache) {
  if (!cache.has(table)) {
    cache.set(
      table,
      db.select('SELECT name FROM pragma_table_info(?)', [table]).then((rows) => new Set(rows.map((r) => r.name))),
    );
  }
  return cache.get(table);
}

const sameId = (a, b) => a !== null && a !== undefined && String(a) === String(b);
const isBindable = (value) => value === null || typeof value === 'string' || typeof value === 'number';

/**
 * The statement that writes a pulled row, or null when the row may not or cannot be written.
 * A row is written only into the pulling school: rows of another school (by the payload's
 * `school_id`, for `schools` its `id`) are refused, and a row is never written over a row with
 * the same `id` that belongs to another local school.
 */
export async function rowStatement(db, table, row, schoolId, columnsCache, localLogo) {
  const owner = table === 'schools' ? row.id : row.school_id;
  if (!sameId(owner, schoolId)) return null;
  const known = await tableColumns(db, table, columnsCache);
  const columns = Object.keys(row).filter((name) => known.has(name));
  const values = columns.map((name) => row[name]);
  if (!values.every(isBindable)) return null;

  // A logo too long for a row payload arrives as a reference; a computer that never had it
  // pushes its row back without one. Either way the local logo stays: taking the empty value
  // would wipe the logo here, and with the next backup from the vault as well.
  const logoAt = table === 'school_settings' ? columns.indexOf('logo_data_url') : -1;
  if (logoAt >= 0 && (typeof values[logoAt] !== 'string' || values[logoAt] === '')) {
    const logo = await localLogo();
    if (typeof logo === 'string' && logo !== '') values[logoAt] = logo;
  }

  // A row written whole and as received reads back as the payload: its fingerprint needs no
  // read-back after the pull.
  const whole = logoAt < 0 && columns.length === known.size && columns.length === Object.keys(row).length;
  const list = columns.join(', ');
  const marks = columns.map(() => '?').join(', ');
  if (table === 'schools') {
    const updates = columns.filter((c) => c !== 'id').map((c) => `${c}=excluded.${c}`);
    if (updates.length === 0) return null;
    return {
      query: `INSERT INTO schools (${list}) VALUES (${marks}) ON CONFLICT(id) DO UPDATE SET ${updates.join(', ')}`,
      values,
      whole,
    };
  }
  if (columns.length === 0) return null;
  if (known.has('id') && row.id !== null && row.id !== undefined) {
    return {
      query:
        `INSERT OR REPLACE INTO ${table} (${list}) SELECT ${marks} ` +
        `WHERE NOT EXISTS (SELECT 1 FROM ${table} WHERE id = ? AND school_id IS NOT ?)`,
      values: [...values, row.id, schoolId],
      whole,
    };
  }
  return { query: `INSERT OR REPLACE INTO ${table} (${list}) VALUES (${marks})`, values, whole };
}

/**
 * Writes the statements in units; answers those that changed nothing (a constraint failure, a
 * refused row) for another try. A unit that fails as a whole is retried statement by statement,
 * so one bad row never costs the others.
 */
export async function applyStatements(db, statements) {
  const failed = [];
  const applied = [];
  for (let start = 0; start < statements.length; start += applyChunkSize) {
    const chunk = statements.slice(start, start + applyChunkSize);
    let results = null;
    try {
      results = await db.executeUnit(chunk.map((s) => ({ query: s.query, values: s.values, onError: 'skip' })));
    } catch {
      results = null;
    }
    for (let i = 0; i < chunk.length; i += 1) {
      let changed;
      if (results) {
        changed = results[i]?.rowsAffected > 0;
      } else {
        try {
          changed = (await db.execute(chunk[i].query, chunk[i].values)).rowsAffected > 0;
        } catch {
          changed = false;
        }
      }
      if (changed) applied.push(chunk[i]);
      else failed.push(chunk[i]);
    }
  }
  return { applied, failed };
}
