// The one source of the fiscal tables (fee types, fee structures, invoice lines, academic years,
// teacher-class assignments, timetable slots) and the seven late columns of fee_invoices.
// Migrations 15 and 16 take the tables with their foreign keys and indexes; the start-up repair
// takes them without foreign keys. The interface keeps its own copy of the same statements
// (ui/src/native/uiSchema.js); a unit test (ui/tests/unit/ui-schema.test.js) reads the literals
// below and compares the two, so keep every statement in its own raw literal delimited by sql,
// and each table entry as: brace, quoted name, columns literal, foreign-keys literal,
// brace-enclosed index literals, brace.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

struct FiscalTable {
  std::string_view name;
  // Column definitions and UNIQUE constraints: identical wherever the table is created.
  std::string_view columns;
  // The FOREIGN KEY clauses, left out by the repair.
  std::string_view foreign_keys;
  // Its CREATE INDEX statements (empty entries are unused slots).
  std::array<std::string_view, 2> indexes;
};

// In the order of migration 16, the repair and the interface.
inline constexpr std::array<FiscalTable, 6> kFiscalTables = {{
    {"fee_types",
     R"sql(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  school_id INTEGER NOT NULL,
  code TEXT NOT NULL,
  name TEXT NOT NULL,
  default_amount REAL NOT NULL DEFAULT 0,
  is_custom INTEGER NOT NULL DEFAULT 0,
  active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  UNIQUE(school_id, code))sql",
     R"sql(
  FOREIGN KEY (school_id) REFERENCES schools(id))sql",
     {R"sql(CREATE INDEX IF NOT EXISTS idx_fee_types_school ON fee_types(school_id))sql"}},

    {"fee_structures",
     R"sql(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  school_id INTEGER NOT NULL,
  fee_type_id INTEGER NOT NULL,
  class_label TEXT NOT NULL,
  section TEXT,
  amount REAL NOT NULL DEFAULT 0,
  academic_year TEXT,
  active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now')))sql",
     R"sql(
  FOREIGN KEY (school_id) REFERENCES schools(id),
  FOREIGN KEY (fee_type_id) REFERENCES fee_types(id))sql",
     {R"sql(CREATE INDEX IF NOT EXISTS idx_fee_structures_school ON fee_structures(school_id))sql"}},

    {"fee_invoice_lines",
     R"sql(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  invoice_id INTEGER NOT NULL,
  school_id INTEGER NOT NULL,
  fee_type_id INTEGER,
  description TEXT NOT NULL,
  amount REAL NOT NULL DEFAULT 0)sql",
     R"sql(
  FOREIGN KEY (invoice_id) REFERENCES fee_invoices(id),
  FOREIGN KEY (school_id) REFERENCES schools(id))sql",
     {R"sql(CREATE INDEX IF NOT EXISTS idx_fee_invoice_lines_inv ON fee_invoice_lines(invoice_id))sql"}},

    {"academic_years",
     R"sql(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  school_id INTEGER NOT NULL,
  label TEXT NOT NULL,
  is_current INTEGER NOT NULL DEFAULT 0,
  rolled_from TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  UNIQUE(school_id, label))sql",
     R"sql(
  FOREIGN KEY (school_id) REFERENCES schools(id))sql",
     {}},

    {"teacher_class_assignments",
     R"sql(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  school_id INTEGER NOT NULL,
  teacher_id INTEGER NOT NULL,
  class_label TEXT NOT NULL,
  section TEXT,
  subject TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')))sql",
     R"sql(
  FOREIGN KEY (school_id) REFERENCES schools(id),
  FOREIGN KEY (teacher_id) REFERENCES teachers(id))sql",
     {R"sql(CREATE INDEX IF NOT EXISTS idx_teacher_assign_school ON teacher_class_assignments(school_id))sql",
      R"sql(CREATE INDEX IF NOT EXISTS idx_teacher_assign_teacher ON teacher_class_assignments(teacher_id))sql"}},

    {"timetable_slots",
     R"sql(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  school_id INTEGER NOT NULL,
  class_label TEXT NOT NULL,
  section TEXT,
  day_of_week INTEGER NOT NULL,
  period_index INTEGER NOT NULL,
  period_label TEXT,
  subject TEXT,
  teacher_id INTEGER,
  created_at TEXT NOT NULL DEFAULT (datetime('now')))sql",
     R"sql(
  FOREIGN KEY (school_id) REFERENCES schools(id))sql",
     {R"sql(CREATE INDEX IF NOT EXISTS idx_timetable_school ON timetable_slots(school_id))sql"}},
}};

// The columns added to fee_invoices after version 7, in this order. Unguarded: each fails
// harmlessly where the column exists.
inline constexpr std::array<std::string_view, 7> kFeeInvoiceColumnAdditions = {
    R"sql(ALTER TABLE fee_invoices ADD COLUMN student_id INTEGER)sql",
    R"sql(ALTER TABLE fee_invoices ADD COLUMN amount_paid REAL NOT NULL DEFAULT 0)sql",
    R"sql(ALTER TABLE fee_invoices ADD COLUMN discount_type TEXT)sql",
    R"sql(ALTER TABLE fee_invoices ADD COLUMN discount_value REAL NOT NULL DEFAULT 0)sql",
    R"sql(ALTER TABLE fee_invoices ADD COLUMN discount_reason TEXT)sql",
    R"sql(ALTER TABLE fee_invoices ADD COLUMN due_at TEXT)sql",
    R"sql(ALTER TABLE fee_invoices ADD COLUMN academic_year TEXT)sql",
};

enum class ForeignKeys { Include, Omit };

// "CREATE TABLE IF NOT EXISTS <name> (<columns>[, <foreign keys>])".
std::string fiscal_create_table(const FiscalTable& table, ForeignKeys foreign_keys);

// The script of migration 15 (academic_years last) or 16 (academic_years after the invoice
// lines): every table with its foreign keys, each followed by its indexes.
std::string fiscal_migration_script(bool academic_years_last);

// The repair's six CREATE TABLE statements, without foreign keys, in the order of kFiscalTables.
std::vector<std::string> fiscal_repair_tables();

}  // namespace tessary
