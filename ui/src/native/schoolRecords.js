// The SQL of a register's table, a table of one school's records: its rows in the list's order, one
// row, an insert, an update and a delete. Every statement names the signed-in school, so an id
// forged in the page for another school's row reads or changes nothing.

import { executeStatement, schoolRows, selectFirst, updateExisting } from './database.js';
import { newRowId } from './rowIds.js';

/**
 * The statements' texts. Table and column names are the register's own constants, never a user's
 * text. A new row takes its id from the installation's block, so the table must be one of
 * `blockIdTables` (any other throws).
 * @param {{table: string, columns: string[], orderColumns: string[]}} spec the written columns
 *   (the values' order), and the columns of the list's order
 */
export function recordStatements({ table, columns, orderColumns }) {
  return {
    load: `SELECT * FROM ${table} WHERE school_id = ? ORDER BY ${orderColumns.join(', ')}`,
    one: `SELECT * FROM ${table} WHERE id = ? AND school_id = ?`,
    add: `INSERT INTO ${table} (id, school_id, ${columns.join(', ')}) VALUES (${[newRowId(table), '?', ...columns.map(() => '?')].join(', ')})`,
    edit: `UPDATE ${table} SET ${columns.map((column) => `${column} = ?`).join(', ')} WHERE id = ? AND school_id = ?`,
    remove: `DELETE FROM ${table} WHERE id = ? AND school_id = ?`,
  };
}

/**
 * A register's queries over its table: `load(schoolId)` the rows in order; `one(schoolId, id)` a
 * row or null when the school has none with that id; `add(schoolId, values)` and
 * `edit(schoolId, id, values)` with the values in the columns' order, edit answering whether the
 * row was still there to change (see `updateExisting`); `remove(schoolId, id)`. Each rejects with
 * the database's text.
 * @param {{table: string, columns: string[], orderColumns: string[]}} spec
 */
export function schoolRecords(spec) {
  const sql = recordStatements(spec);
  return {
    load: schoolRows(sql.load),
    one: async (schoolId, id) => selectFirst(sql.one, [id, schoolId]),
    add: async (schoolId, values) => executeStatement(sql.add, [schoolId, ...values]),
    edit: (schoolId, id, values) => updateExisting(sql.edit, [...values, id, schoolId]),
    remove: async (schoolId, id) => executeStatement(sql.remove, [id, schoolId]),
  };
}
