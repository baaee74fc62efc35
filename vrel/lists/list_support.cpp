/*
 * Does page arithmetic, writes numbers and names for statements, and reads what Lib.Query returns.
 * PagesFor calls WholeMod before it divides, so a zero size raises there. FirstColumnOf goes
 * through StatementRecordset, so a failed statement raises before a column is read.
 */
#include "vrel/lists/list_support.h"

#include <cmath>
#include <cstdio>

#include "vrel/base/error.h"
#include "vrel/base/number_text.h"
#include "vrel/base/text.h"
#include "vrel/data/db/recordset.h"
#include "vrel/data/shared_connection.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/lib.h"
#include "vrel/frame/settings.h"

namespace vrel {

double WholeMod(double a, double b) {
  // Rounding precedes the zero test, so a divisor of 0.5 becomes 0 and raises too.
  double divisor = RoundHalfEven(b);
  if (divisor == 0) Raise(err::kDivisionByZero);
  return std::fmod(RoundHalfEven(a), divisor);
}

double PagesFor(double records, double size) {
  double rest = WholeMod(records, size);
  if (rest == 0) return records / size;
  // 21 records at 10 a page leave rest 1: (21 - 1) / 10 + 1 = 3.
  return (records - rest) / size + 1;
}

std::string IntegerText(double value) {
  // A whole number within 2^53 (not -0) is its integer's digits, without printf's cost.
  if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0 && !(value == 0 && std::signbit(value))) {
    return FormatInteger(static_cast<int64_t>(value));
  }
  // Takes -0, fractions and magnitudes from 2^53 up; -0 comes out as "-0".
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

std::string QuoteTableName(const std::string& name) {
  const Settings& s = ThreadSettings();
  if (name.find(s.QuoteOpen) != std::string::npos || name.find_first_of(", ") != std::string::npos) return name;
  return s.QuoteOpen + name + s.QuoteClose;
}

std::string QuoteNameList(const std::string& names) {
  const Settings& s = ThreadSettings();
  return s.QuoteOpen + Replace(names, ",", s.QuoteClose + "," + s.QuoteOpen) + s.QuoteClose;
}

void EnsureSharedConnectionOpen() {
  std::shared_ptr<Connection> conn = SharedConnection();
  // Any state but 0 counts as open and is left alone.
  if (conn && conn->State() != 0) return;
  EnsureConnection();
  ThrowIfPageEnded();
}

std::shared_ptr<Recordset> StatementRecordset(const Variant& result) {
  if (auto rs = RecordsetOf(result)) return rs;
  Lib* lib = CurrentLib();
  // Without a current Lib, or with an empty Errmsg, the error carries only the general
  // description.
  std::string why = lib ? lib->Errmsg.Text() : "";
  Raise(err::kObjectRequired, why.empty() ? ErrorDescription(err::kObjectRequired)
                                          : ErrorDescription(err::kObjectRequired) + ": " + why);
}

void CountOwnStatement(Lib& lib) {
  // Stays 0 when DataQuerys is not numeric or its conversion raises, so counting restarts at 1.
  int32_t count = 0;
  try {
    if (lib.DataQuerys.IsNumeric()) count = lib.DataQuerys.ToLong();
  } catch (const ScriptError&) {
  }
  lib.DataQuerys = count + 1;
}

Variant FirstColumnOf(const std::string& sql) {
  auto rs = StatementRecordset(RequireCurrentLib().Query(sql));
  return rs->Item(size_t{0});
}

}  // namespace vrel
