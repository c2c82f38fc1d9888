// The interface's own table statements, run once per run right after the database is loaded.
// They keep the fiscal tables and the late fee_invoices columns present in every database,
// whatever program version created it. The columns, defaults, constraints and indexes must stay
// identical to the native schema (backend/src/core/db/fiscal_schema.h); a unit test compares them.

/** The six fiscal tables, each followed by its indexes, then the seven fee_invoices columns. */
export const UI_SCHEMA_STATEMENTS = Object.freeze([
  `CREATE TABLE IF NOT EXISTS fee_types (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  school_id INTEGER NOT NULL,
  code TEXT NOT NULL,
  name TEXT NOT NULL,
  default_amount REAL NOT NULL DEFAULT 0,
  is_custom INTEGER NOT NULL DEFAULT 0,
  active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  UNIQUE(school_id, code),
  FOREIGN KEY (school_id) REFERENCES schools(id)
)`,
  'CREATE INDEX IF NOT EXISTS idx_fee_types_school ON fee_types(school_id)',
  `CREATE TABLE IF NOT EXISTS fee_structures (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  school_id INTEGER NOT NULL,
  fee_type_id INTEGER NOT NULL,
  class_label TEXT NOT NULL,
  section TEXT,
  amount REAL NOT NULL DEFAULT 0,
  academic_year TEXT,
  active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  FOREIGN KEY (school_id) REFERENCES schools(id),
  FOREIGN KEY (fee_type_id) REFERENCES fee_types(id)
)`,
  'CREATE INDEX IF NOT EXISTS idx_fee_structures_school ON fee_structures(school_id)',
  `CREATE TABLE IF NOT EXISTS fee_invoice_lines (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  invoice_id INTEGER NOT NULL,
  school_id INTEGER NOT NULL,
  fee_type_id INTEGER,
  description TEXT NOT NULL,
  amount REAL NOT NULL DEFAULT 0,
  FOREIGN KEY (invoice_id) REFERENCES fee_invoices(id),
  FOREIGN KEY (school_id) REFERENCES schools(id)
)`,
  'CREATE INDEX IF NOT EXISTS idx_fee_invoice_lines_inv ON fee_invoice_lines(invoice_id)',
  `CREATE TABLE IF NOT EXISTS academic_years (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  school_id INTEGER NOT NULL,
  label TEXT NOT NULL,
  is_current INTEGER NOT NULL DEFAULT 0,
  rolled_from TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  UNIQUE(school_id, label),
  FOREIGN KEY (school_id) REFERENCES schools(id)
)`,
  `CREATE TABLE IF NOT EXISTS teacher_class_assignments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  school_id INTEGER NOT NULL,
  teacher_id INTEGER NOT NULL,
  class_label TEXT NOT NULL,
  section TEXT,
  subject TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  FOREIGN KEY (school_id) REFERENCES schools(id),
  FOREIGN KEY (teacher_id) REFERENCES teachers(id)
)`,
  'CREATE INDEX IF NOT EXISTS idx_teacher_assign_school ON teacher_class_assignments(school_id)',
  'CREATE INDEX IF NOT EXISTS idx_teacher_assign_teacher ON teacher_class_assignments(teacher_id)',
  `CREATE TABLE IF NOT EXISTS timetable_slots (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  school_id INTEGER NOT NULL,
  class_label TEXT NOT NULL,
  section TEXT,
  day_of_week INTEGER NOT NULL,
  period_index INTEGER NOT NULL,
  period_label TEXT,
  subject TEXT,
  teacher_id INTEGER,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  FOREIGN KEY (school_id) REFERENCES schools(id)
)`,
  'CREATE INDEX IF NOT EXISTS idx_timetable_school ON timetable_slots(school_id)',
  // Unguarded: on a database that already has a column, its statement fails harmlessly.
  'ALTER TABLE fee_invoices ADD COLUMN student_id INTEGER',
  'ALTER TABLE fee_invoices ADD COLUMN amount_paid REAL NOT NULL DEFAULT 0',
  'ALTER TABLE fee_invoices ADD COLUMN discount_type TEXT',
  'ALTER TABLE fee_invoices ADD COLUMN discount_value REAL NOT NULL DEFAULT 0',
  'ALTER TABLE fee_invoices ADD COLUMN discount_reason TEXT',
  'ALTER TABLE fee_invoices ADD COLUMN due_at TEXT',
  'ALTER TABLE fee_invoices ADD COLUMN academic_year TEXT',
]);

/**
 * Executes one schema statement without values; a failure (a column that already exists, for
 * example) is ignored.
 * @param {{ execute: (query: string, values?: unknown[]) => Promise<unknown> }} db
 * @param {string} sql
 */
export async function runSchemaStatement(db, sql) {
  try {
    await db.execute(sql);
  } catch {
    // Expected on every start after the first: the statements are not guarded.
  }
}

/**
 * Runs the interface's nineteen table statements in order, each finished before the next.
 * @param {{ execute: (query: string, values?: unknown[]) => Promise<unknown> }} db
 */
export async function applyUiSchema(db) {
  for (const sql of UI_SCHEMA_STATEMENTS) {
    await runSchemaStatement(db, sql);
  }
}
