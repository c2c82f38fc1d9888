// Money crosses the SQL bridge as JSON numbers. GTK start-up adopts the user's locale, and in a
// comma-decimal one a number written or read through the C library's locale-bound conversions
// would change ("2500.5" read as 2500). These values must come back exactly, digit for digit.
#include <clocale>
#include <cstdlib>
#include <string>

#include "sql_test_support.h"

namespace tessary {
namespace {

using testing::ScratchDir;
using testing::bridge_in;
using testing::call;
using testing::value_of;

constexpr const char* kDb = "sqlite:locale.db";

// Builds a German locale into the scratch folder (the system may have none compiled) and makes it
// the process locale, as GTK does with the user's; restores "C" afterwards.
class CommaDecimalLocale {
 public:
  explicit CommaDecimalLocale(const std::filesystem::path& dir) {
    const auto locales = dir / "locales";
    std::filesystem::create_directories(locales);
    const std::string build = "localedef -i de_DE -f UTF-8 '" + (locales / "de_DE.UTF-8").string() + "' 2>/dev/null";
    if (std::system(build.c_str()) != 0) return;
    setenv("LOCPATH", locales.c_str(), 1);
    active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }
  ~CommaDecimalLocale() {
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
  }
  bool active() const { return active_; }

 private:
  bool active_ = false;
};

TEST(SqlLocaleTest, NumbersRoundTripExactlyUnderACommaDecimalLocale) {
  ScratchDir dir;
  CommaDecimalLocale locale(dir.path());
  ASSERT_TRUE(locale.active()) << "could not build de_DE.UTF-8 (is the locales package installed?)";
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");

  auto bridge = bridge_in(dir.path());
  bridge->register_migrations(kDb, {{1, "money", "CREATE TABLE money (id INTEGER PRIMARY KEY, amount REAL);"}});
  value_of(call(*bridge, "load", {{"db", kDb}}));

  const double amounts[] = {2500.5, 1234567.89, 0.3, 1133.34, 3600, 999.9995, 0.01, 99999999.99};
  for (double amount : amounts) {
    value_of(call(*bridge, "execute", {{"db", kDb}, {"query", "INSERT INTO money (amount) VALUES (?)"}, {"values", {amount}}}));
  }
  // Read back through the bridge's answer text, and compared inside SQLite: the exact doubles.
  auto stored = value_of(call(*bridge, "select", {{"db", kDb}, {"query", "SELECT amount, amount = ? AS big FROM money ORDER BY id"},
                                                  {"values", {1234567.89}}}));
  ASSERT_EQ(stored.size(), std::size(amounts));
  for (std::size_t i = 0; i < stored.size(); ++i) {
    EXPECT_EQ(stored[i]["amount"].get<double>(), amounts[i]) << i;
    EXPECT_EQ(stored[i]["big"].get<int>(), amounts[i] == 1234567.89 ? 1 : 0) << i;
  }
}

}  // namespace
}  // namespace tessary
