// The one catalogue of school tables: every table that holds one school's data, parents before
// the tables whose rows refer to them. Backup, restore and the row sync read it; names here are
// fixed and never come from outside.
//
//   name      the table
//   key       the column that names a row within its table in the row sync
//   backedUp  part of a backup snapshot (and so replaced by a restore)
//   synced    carried by the row sync

const table = (name, { key = 'id', backedUp = true, synced = true } = {}) => Object.freeze({ name, key, backedUp, synced });

/** @type {ReadonlyArray<Readonly<{name: string, key: string, backedUp: boolean, synced: boolean}>>} */
export const schoolTables = Object.freeze([
  table('schools', { key: 'school_code' }),
  table('students'),
  table('teachers'),
  table('staff_users'),
  table('gate_logs'),
  table('library_books'),
  table('library_issues'),
  table('canteen_items'),
  table('canteen_sales'),
  table('transport_routes'),
  table('transport_students'),
  table('fee_invoices'),
  table('fee_types'),
  table('fee_structures'),
  table('fee_invoice_lines'),
  table('teacher_class_assignments'),
  table('timetable_slots'),
  table('academic_years'),
  table('school_settings', { key: 'school_id' }),
  table('lms_materials'),
  table('lms_assignments'),
  // The sync settings record belongs to this computer's set-up: backed up, never synced.
  table('cloud_backup_meta', { key: 'school_id', synced: false }),
]);

/** The names of the backed-up tables, parents first. */
export const backupTableNames = Object.freeze(schoolTables.filter((t) => t.backedUp).map((t) => t.name));

/** The names of the synced tables, parents first. */
export const syncTableNames = Object.freeze(schoolTables.filter((t) => t.synced).map((t) => t.name));
