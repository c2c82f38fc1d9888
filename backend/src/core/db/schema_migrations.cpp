/*
 * Holds the table definitions of the school database as SQLite scripts and hands them out as one
 * numbered list. Nothing here opens a database: the caller receives the list and runs the scripts.
 * Order matters, because most tables carry a foreign key to schools from version 1, and versions
 * 13 and 14 alter the table that version 11 creates. The fiscal scripts of versions 15 and 16 come
 * from a shared function instead of a constant here.
 */
#include "db/schema_migrations.h"

#include "db/fiscal_schema.h"

namespace tessary {

namespace {

// Scripts never open or close a transaction of their own: the bridge runs each version and its
// bookkeeping row inside one.

constexpr const char* kSchools = R"sql(
CREATE TABLE IF NOT EXISTS schools (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  school_name TEXT NOT NULL,
  school_code TEXT NOT NULL UNIQUE,
  phone TEXT,
  email TEXT,
  username TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
)sql";

// SQLite's date('now') and datetime('now') give UTC, so the defaults can differ from the local
// calendar: a student added at 02:00 in a UTC+5 zone gets the previous day as admission_date. Pass
// the date explicitly where the local day counts. Nothing makes roll_number unique, so two
// students of one school may share it.
constexpr const char* kStudents = R"sql(
CREATE TABLE IF NOT EXISTS students (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  school_id INTEGER NOT NULL,
  full_name TEXT NOT NULL,
  roll_number TEXT,
  class TEXT NOT NULL,
  section TEXT,
  gender TEXT,
  date_of_birth TEXT,
  guardian_name TEXT,
  guardian_phone TEXT,
  address TEXT,
  admission_date TEXT NOT NULL DEFAULT (date('now')),
  status TEXT NOT NULL DEFAULT 'active',
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  FOREIGN KEY (school_id) REFERENCES schools(id)
);
)sql";

// The status column has a default but no CHECK, so the database accepts whatever text is written
// and the writing code must keep to one spelling. The foreign key has no ON DELETE action, and
// SQLite enforces it only on connections that turned foreign_keys on; there, a school that still
// has teachers can't be deleted.
constexpr const char* kTeachers = R"sql(
CREATE TABLE IF NOT EXISTS teachers (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  school_id INTEGER NOT NULL,
  full_name TEXT NOT NULL,
  subject TEXT,
  phone TEXT,
  email TEXT,
  gender TEXT,
  qualification TEXT,
  address TEXT,
  joining_date TEXT NOT NULL DEFAULT (date('now')),
  status TEXT NOT NULL DEFAULT 'active',
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  FOREIGN KEY (school_id) REFERENCES schools(id)
);
)sql";

// A username is unique within a school, not across the table: "admin" may exist in school 1 and in
// school 2. A look-up must therefore give school_id as well, or it can match several people. This
// differs from schools.username, which is unique over the whole table.
constexpr const char* kStaffUsers = R"sql(
CREATE TABLE IF NOT EXISTS staff_users (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  school_id INTEGER NOT NULL,
  username TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  role TEXT NOT NULL,
  full_name TEXT NOT NULL,
  permissions_json TEXT,
  status TEXT NOT NULL DEFAULT 'active',
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  UNIQUE(school_id, username),
  FOREIGN KEY (school_id) REFERENCES schools(id)
);
CREATE INDEX IF NOT EXISTS idx_staff_users_school ON staff_users(school_id);
CREATE INDEX IF NOT EXISTS idx_staff_users_role ON staff_users(role);
)sql";

// Books, items and routes are keyed by id, and their issues, sales and passengers point back to
// them. The schema doesn't tie related numbers together, so the writer must: inserting a book with
// copies = 5 and no value for available leaves available at 1. A sale stores its own total, so a
// later price change leaves past sales as they were. Borrowers and passengers are kept as plain
// names, with no link to the students table.
constexpr const char* kOpsModules = R"sql(
CREATE TABLE IF NOT EXISTS gate_logs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  school_id INTEGER NOT NULL,
  person_type TEXT NOT NULL DEFAULT 'visitor',
  person_name TEXT NOT NULL,
  purpose TEXT,
  direction TEXT NOT NULL DEFAULT 'in',
  logged_at TEXT NOT NULL DEFAULT (datetime('now')),
  notes TEXT,
  FOREIGN KEY (school_id) REFERENCES schools(id)
);
CREATE TABLE IF NOT EXISTS library_books (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  school_id INTEGER NOT NULL,
  title TEXT NOT NULL,
  author TEXT,
  isbn TEXT,
  copies INTEGER NOT NULL DEFAULT 1,
  available INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  FOREIGN KEY (school_id) REFERENCES schools(id)
);
CREATE TABLE IF NOT EXISTS library_issues (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  school_id INTEGER NOT NULL,
  book_id INTEGER NOT NULL,
  borrower_name TEXT NOT NULL,
  issued_at TEXT NOT NULL DEFAULT (datetime('now')),
  returned_at TEXT,
  status TEXT NOT NULL DEFAULT 'issued',
  FOREIGN KEY (school_id) REFERENCES schools(id),
  FOREIGN KEY (book_id) REFERENCES library_books(id)
);
CREATE TABLE IF NOT EXISTS canteen_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  school_id INTEGER NOT NULL,
  name TEXT NOT NULL,
  price REAL NOT NULL DEFAULT 0,
  stock INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  FOREIGN KEY (school_id) REFERENCES schools(id)
);
CREATE TABLE IF NOT EXISTS canteen_sales (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  school_id INTEGER NOT NULL,
  item_id INTEGER NOT NULL,
  qty INTEGER NOT NULL DEFAULT 1,
  total REAL NOT NULL DEFAULT 0,
  sold_at TEXT NOT NULL DEFAULT (datetime('now')),
  FOREIGN KEY (school_id) REFERENCES schools(id),
  FOREIGN KEY (item_id) REFERENCES canteen_items(id)
);
CREATE TABLE IF NOT EXISTS transport_routes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  school_id INTEGER NOT NULL,
  route_name TEXT NOT NULL,
  vehicle TEXT,
  driver_name TEXT,
  capacity INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  FOREIGN KEY (school_id) REFERENCES schools(id)
);
CREATE TABLE IF NOT EXISTS transport_students (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  school_id INTEGER NOT NULL,
  route_id INTEGER NOT NULL,
  student_name TEXT NOT NULL,
  stop_name TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  FOREIGN KEY (school_id) REFERENCES schools(id),
  FOREIGN KEY (route_id) REFERENCES transport_routes(id)
);
CREATE INDEX IF NOT EXISTS idx_gate_logs_school ON gate_logs(school_id);
CREATE INDEX IF NOT EXISTS idx_library_books_school ON library_books(school_id);
CREATE INDEX IF NOT EXISTS idx_canteen_items_school ON canteen_items(school_id);
CREATE INDEX IF NOT EXISTS idx_transport_routes_school ON transport_routes(school_id);
)sql";

// An invoice carries the student's name and class as text, so it doesn't change when the student
// row does. The database doesn't enforce a unique invoice_no; only id identifies an invoice. In
// school_settings the school's id is itself the primary key, which allows one row per school: a
// second plain INSERT for the same school fails, so saving needs an update or an upsert.
constexpr const char* kFeeInvoicesAndSettings = R"sql(
CREATE TABLE IF NOT EXISTS fee_invoices (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  school_id INTEGER NOT NULL,
  invoice_no TEXT NOT NULL,
  student_name TEXT NOT NULL,
  class_label TEXT,
  description TEXT,
  amount REAL NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT 'unpaid',
  issued_at TEXT NOT NULL DEFAULT (datetime('now')),
  paid_at TEXT,
  FOREIGN KEY (school_id) REFERENCES schools(id)
);
CREATE TABLE IF NOT EXISTS school_settings (
  school_id INTEGER PRIMARY KEY,
  logo_data_url TEXT,
  theme_accent TEXT NOT NULL DEFAULT '#00f2ff',
  theme_variant TEXT NOT NULL DEFAULT 'cyber_cyan',
  updated_at TEXT NOT NULL DEFAULT (datetime('now')),
  FOREIGN KEY (school_id) REFERENCES schools(id)
);
CREATE INDEX IF NOT EXISTS idx_fee_invoices_school ON fee_invoices(school_id);
)sql";

// Materials and assignments are tied to a class only by the text in class_label, so the spelling
// must match wherever the two are compared. An assignment may have no due_date, and nothing in the
// schema moves its status from 'open' once that date has passed.
constexpr const char* kLmsLite = R"sql(
CREATE TABLE IF NOT EXISTS lms_materials (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  school_id INTEGER NOT NULL,
  class_label TEXT NOT NULL,
  title TEXT NOT NULL,
  description TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  FOREIGN KEY (school_id) REFERENCES schools(id)
);
CREATE TABLE IF NOT EXISTS lms_assignments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  school_id INTEGER NOT NULL,
  class_label TEXT NOT NULL,
  title TEXT NOT NULL,
  due_date TEXT,
  status TEXT NOT NULL DEFAULT 'open',
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  FOREIGN KEY (school_id) REFERENCES schools(id)
);
CREATE INDEX IF NOT EXISTS idx_lms_materials_school ON lms_materials(school_id);
CREATE INDEX IF NOT EXISTS idx_lms_assignments_school ON lms_assignments(school_id);
)sql";

// Both columns may be NULL, and the indexes hold the text exactly as stored, so they serve plain
// equality on the column.
constexpr const char* kSchoolLookupIndexes = R"sql(
-- Deliberately not unique. The interface refuses a new school whose e-mail (trimmed, any case)
-- or phone (trimmed) is already registered, and a unique index would fail to build, and so block
-- the start, on every database that already holds such duplicates.
CREATE INDEX IF NOT EXISTS idx_schools_email ON schools(email);
CREATE INDEX IF NOT EXISTS idx_schools_phone ON schools(phone);
)sql";

// One row per school, with backup switched off until enabled is set. IF NOT EXISTS leaves an
// existing table untouched, so a column added to this text would never reach databases that
// already have the table; new columns need a later version, as in 13 and 14.
constexpr const char* kCloudBackupMeta = R"sql(
CREATE TABLE IF NOT EXISTS cloud_backup_meta (
  school_id INTEGER PRIMARY KEY,
  enabled INTEGER NOT NULL DEFAULT 0,
  passphrase_hint TEXT,
  sync_folder TEXT,
  interval_hours INTEGER NOT NULL DEFAULT 6,
  last_backup_at TEXT,
  last_backup_path TEXT,
  last_error TEXT,
  updated_at TEXT NOT NULL DEFAULT (datetime('now')),
  FOREIGN KEY (school_id) REFERENCES schools(id)
);
)sql";

// SQLite has no IF NOT EXISTS for ADD COLUMN, so a second run would fail on a duplicate column;
// the script counts on running once and on the surrounding transaction to undo a partial run. The
// UPDATE replaces the default in rows already present: 6 hours becomes 360 minutes, and 0 or less
// becomes 15. Rows inserted later start at 15 minutes whatever their interval_hours says.
constexpr const char* kCloudBackupIntervalMinutes = R"sql(
ALTER TABLE cloud_backup_meta ADD COLUMN interval_minutes INTEGER DEFAULT 15;
ALTER TABLE cloud_backup_meta ADD COLUMN last_supabase_at TEXT;
UPDATE cloud_backup_meta
  SET interval_minutes = CASE
    WHEN interval_hours IS NOT NULL AND interval_hours > 0 THEN interval_hours * 60
    ELSE 15
  END;
)sql";

// The UNIQUE constraint keeps at most one queue entry per record, so a repeated change has to
// update the waiting entry; a second plain INSERT fails. The row_key column is text so that it can
// hold the key of any table. The two ALTER statements need the table from version 11 and, like
// those in 13, can't be run twice.
constexpr const char* kCloudSyncQueue = R"sql(
CREATE TABLE IF NOT EXISTS cloud_sync_queue (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  school_id INTEGER NOT NULL,
  table_name TEXT NOT NULL,
  row_key TEXT NOT NULL,
  op TEXT NOT NULL DEFAULT 'upsert',
  updated_at TEXT NOT NULL DEFAULT (datetime('now')),
  attempts INTEGER NOT NULL DEFAULT 0,
  last_error TEXT,
  UNIQUE(school_id, table_name, row_key)
);
CREATE INDEX IF NOT EXISTS idx_cloud_sync_queue_school ON cloud_sync_queue(school_id);
ALTER TABLE cloud_backup_meta ADD COLUMN last_row_sync_at TEXT;
ALTER TABLE cloud_backup_meta ADD COLUMN sync_fail_count INTEGER DEFAULT 0;
)sql";

}  // namespace

// Builds a fresh list on each call. Since a bookkeeping row is kept for each version, a number
// must keep its meaning once it has been run; add new work at the end, starting with 17.
std::vector<SchemaMigration> school_schema_migrations() {
  // The reserved entries keep the numbering free of gaps. Versions 15 and 16 call the same
  // function with the opposite flag, so a change to that function affects both.
  return {
      {1, "create schools table", kSchools},
      {2, "create students table", kStudents},
      {3, "create teachers table", kTeachers},
      {4, "reserved", ""},
      {5, "staff users multi-role", kStaffUsers},
      {6, "ops modules gate library canteen transport", kOpsModules},
      {7, "fee invoices and school settings", kFeeInvoicesAndSettings},
      {8, "lms lite materials assignments", kLmsLite},
      {9, "reserved", ""},
      {10, "schools email phone lookup indexes", kSchoolLookupIndexes},
      {11, "cloud backup meta", kCloudBackupMeta},
      {12, "reserved", ""},
      {13, "cloud backup interval minutes", kCloudBackupIntervalMinutes},
      {14, "cloud sync queue", kCloudSyncQueue},
      {15, "fiscal fees teacher assign timetable", fiscal_migration_script(/*academic_years_last=*/true)},
      {16, "repair accountancy fiscal tables", fiscal_migration_script(/*academic_years_last=*/false)},
  };
}

}  // namespace tessary
