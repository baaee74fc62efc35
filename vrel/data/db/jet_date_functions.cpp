#include "vrel/data/db/jet_date_functions.h"

#include "vrel/base/text.h"

namespace vrel {
namespace {

// strftime fields are text; SQLite's arithmetic reads them as whole numbers.
std::string Field(const char* format, const std::string& date) {
  return "strftime('" + std::string(format) + "'," + date + ")";
}

// Calendar days from date1 to date2, times of day left out: what "d" counts.
std::string Days(const std::string& a, const std::string& b) {
  return "CAST(julianday(date(" + b + ")) - julianday(date(" + a + ")) AS INTEGER)";
}

}  // namespace

std::optional<std::string> SqliteDateDiff(std::string_view interval, const std::string& a, const std::string& b) {
  std::string unit = LCase(Trim(interval));
  auto years = [&] { return "(" + Field("%Y", b) + " - " + Field("%Y", a) + ")"; };
  auto minute_of_day = [&](const std::string& d) { return "(" + Field("%H", d) + " * 60 + " + Field("%M", d) + ")"; };
  if (unit == "yyyy") return years();
  if (unit == "q") {
    return "(" + years() + " * 4 + (" + Field("%m", b) + " + 2) / 3 - (" + Field("%m", a) + " + 2) / 3)";
  }
  if (unit == "m") return "(" + years() + " * 12 + " + Field("%m", b) + " - " + Field("%m", a) + ")";
  if (unit == "d" || unit == "y") return Days(a, b);
  // Whole weeks of days, rounded toward zero, as Jet's "w" counts them.
  if (unit == "w") return "(" + Days(a, b) + " / 7)";
  // Sundays crossed: the days between the Sundays that start the two weeks, in weeks.
  if (unit == "ww") {
    return "(CAST((julianday(date(" + b + ")) - " + Field("%w", b) + ") - (julianday(date(" + a + ")) - " +
           Field("%w", a) + ") AS INTEGER) / 7)";
  }
  if (unit == "h") return "(" + Days(a, b) + " * 24 + " + Field("%H", b) + " - " + Field("%H", a) + ")";
  if (unit == "n") return "(" + Days(a, b) + " * 1440 + " + minute_of_day(b) + " - " + minute_of_day(a) + ")";
  if (unit == "s") return "(" + Field("%s", b) + " - " + Field("%s", a) + ")";
  return std::nullopt;
}

}  // namespace vrel
