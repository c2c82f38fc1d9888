/*
 * Builds SQL text from kFiscalTables without running it. The migration script and the repair list
 * share fiscal_create_table, so their columns cannot drift apart.
 */
#include "db/fiscal_schema.h"

namespace tessary {

namespace {

constexpr std::string_view kAcademicYears = "academic_years";

void append_table_with_indexes(std::string& script, const FiscalTable& table) {
  script += fiscal_create_table(table, ForeignKeys::Include);
  script += ";\n";
  for (std::string_view index : table.indexes) {
    // Unset slots of the two-entry array are empty views; they are skipped so that no bare ";"
    // enters the script.
    if (index.empty()) continue;
    script += index;
    script += ";\n";
  }
}

}  // namespace

std::string fiscal_create_table(const FiscalTable& table, ForeignKeys foreign_keys) {
  std::string sql = "CREATE TABLE IF NOT EXISTS ";
  sql += table.name;
  sql += " (";
  sql += table.columns;
  if (foreign_keys == ForeignKeys::Include) {
    // The comma belongs to the clauses that follow, so a table used with Include must have a
    // non-empty foreign_keys text.
    sql += ",";
    sql += table.foreign_keys;
  }
  sql += "\n)";
  return sql;
}

std::string fiscal_migration_script(bool academic_years_last) {
  std::string script;
  for (const FiscalTable& table : kFiscalTables) {
    // Holds back academic_years, fourth in the array, for the second pass; the other five keep
    // their order.
    if (academic_years_last && table.name == kAcademicYears) continue;
    append_table_with_indexes(script, table);
  }
  if (academic_years_last) {
    for (const FiscalTable& table : kFiscalTables) {
      if (table.name == kAcademicYears) append_table_with_indexes(script, table);
    }
  }
  return script;
}

std::vector<std::string> fiscal_repair_tables() {
  std::vector<std::string> statements;
  for (const FiscalTable& table : kFiscalTables) statements.push_back(fiscal_create_table(table, ForeignKeys::Omit));
  return statements;
}

}  // namespace tessary
