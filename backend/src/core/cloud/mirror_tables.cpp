/*
 * Maps a table name to the name of its cloud copy through a fixed list.
 */
#include "cloud/mirror_tables.h"

#include <algorithm>
#include <array>

namespace tessary {

namespace {

// fee_types, fee_structures, fee_invoice_lines, teacher_class_assignments, timetable_slots and
// academic_years have none.
constexpr std::array<std::string_view, 15> kMirroredTables = {
    "schools",         "students",       "teachers",       "gate_logs",     "staff_users",
    "fee_invoices",    "library_books",  "library_issues", "canteen_items", "canteen_sales",
    "lms_materials",   "lms_assignments", "school_settings", "transport_routes", "transport_students",
};

}  // namespace

// "students" gives "sync_students"; "Students" gives nothing. Keep the array's size equal to its
// entries: a spare slot would be an empty view, and an empty name would then match.
std::optional<std::string> mirror_table_for(std::string_view table_name) {
  if (std::find(kMirroredTables.begin(), kMirroredTables.end(), table_name) == kMirroredTables.end()) {
    return std::nullopt;
  }
  return "sync_" + std::string(table_name);
}

}  // namespace tessary
