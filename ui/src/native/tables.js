// The one catalogue of school tables: every table that holds one school's data, parents before
// the tables whose rows refer to them. Backup, restore and the row sync read it; names here are
// fixed and never come from outside.
//
//   name      the table
//   key       the column that names a row within its table in the row sync
//   backedUp  part of a backup snapshot (and so replaced by a restore)
//   synced    carried by the row sync
//   madeAt    the column that holds when the row was made, never changed afterwards: two rows
//             with one id but different times were made apart, on two computers (null: the
//             table has none, and its rows are never changed, so any difference tells)
//   uniqueName the column whose value is unique within the school, or null
//   refs      the columns that hold the id of another table's row, by column: {column: table}

const table = (name, { key = 'id', backedUp = true, synced = true, madeAt = 'created_at', unique = null, refs = {} } = {}) =>
  Object.freeze({ name, key, backedUp, synced, madeAt, uniqueName: unique, refs: Object.freeze(refs) });

/**
 * @type {ReadonlyArray<Readonly<{name: string, key: string, backedUp: boolean, synced: boolean,
 *   madeAt: string|null, uniqueName: string|null, refs: Readonly<Record<string, string>>}>>}
 */
export const schoolTables = Object.freeze([
  table('schools', { key: 'school_code' }),
  table('students'),
  table('teachers'),
  table('staff_users', { unique: 'username' }),
  table('gate_logs', { madeAt: 'logged_at' }),
  table('library_books'),
  table('library_issues', { madeAt: 'issued_at', refs: { book_id: 'library_books' } }),
  table('canteen_items'),
  table('canteen_sales', { madeAt: 'sold_at', refs: { item_id: 'canteen_items' } }),
  table('transport_routes'),
  table('transport_students', { refs: { route_id: 'transport_routes' } }),
  table('fee_invoices', { madeAt: 'issued_at', refs: { student_id: 'students' } }),
  table('fee_types', { unique: 'code' }),
  table('fee_structures', { refs: { fee_type_id: 'fee_types' } }),
  table('fee_invoice_lines', { madeAt: null, refs: { invoice_id: 'fee_invoices', fee_type_id: 'fee_types' } }),
  table('teacher_class_assignments', { refs: { teacher_id: 'teachers' } }),
  table('timetable_slots', { refs: { teacher_id: 'teachers' } }),
  table('academic_years', { unique: 'label' }),
  table('school_settings', { key: 'school_id', madeAt: null }),
  table('lms_materials'),
  table('lms_assignments'),
  // The sync settings record belongs to this computer's set-up: backed up, never synced.
  table('cloud_backup_meta', { key: 'school_id', synced: false, madeAt: null }),
]);

/** The names of the backed-up tables, parents first. */
export const backupTableNames = Object.freeze(schoolTables.filter((t) => t.backedUp).map((t) => t.name));

/** The names of the synced tables, parents first. */
export const syncTableNames = Object.freeze(schoolTables.filter((t) => t.synced).map((t) => t.name));

/** The school table of that name, or undefined. */
export const schoolTable = (name) => schoolTables.find((t) => t.name === name);

/** The columns of other tables that hold ids of the table's rows, as [{table, column}]. */
export function referencesTo(name) {
  return schoolTables.flatMap((t) => Object.entries(t.refs).filter(([, to]) => to === name).map(([column]) => ({ table: t.name, column })));
}

/**
 * The names of the synced tables whose rows are named by `id`: a new row of these takes its id
 * from this installation's block (native/rowIds.js), as the layer check makes sure.
 */
export const blockIdTableNames = Object.freeze(schoolTables.filter((t) => t.synced && t.key === 'id').map((t) => t.name));
