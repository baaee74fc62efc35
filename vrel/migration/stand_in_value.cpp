/*
 * Binds one Jet value to a parameter of a prepared SQLite statement. The visitor picks the bind
 * call from the type the variant holds, and its result tells the caller whether a date had to be
 * stored in another form.
 */
#include "vrel/migration/stand_in_value.h"

#include <string>
#include <type_traits>

#include "vrel/base/date_value.h"
#include "vrel/data/db/sql_values.h"

namespace vrel {

bool BindStandInValue(sqlite3_stmt* stmt, int at, const JetValue& value) {
  return std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, JetNull>) {
          sqlite3_bind_null(stmt, at);
        } else if constexpr (std::is_same_v<T, bool>) {
          sqlite3_bind_int(stmt, at, v ? 1 : 0);
        } else if constexpr (std::is_same_v<T, int64_t>) {
          sqlite3_bind_int64(stmt, at, v);
        } else if constexpr (std::is_same_v<T, double>) {
          sqlite3_bind_double(stmt, at, v);
        } else if constexpr (std::is_same_v<T, JetText>) {
          sqlite3_bind_text(stmt, at, v.utf8.data(), static_cast<int>(v.utf8.size()), SQLITE_TRANSIENT);
        } else if constexpr (std::is_same_v<T, JetBytes>) {
          // A pointer even for no bytes: an empty OLE value is an empty blob, not Null.
          sqlite3_bind_blob(stmt, at, v.bytes.empty() ? "" : v.bytes.data(), static_cast<int>(v.bytes.size()),
                            SQLITE_TRANSIENT);
        } else if constexpr (std::is_same_v<T, JetDate>) {
          // The range is checked before formatting. The early return skips the shared `return
          // true`, yet the parameter is already bound, so the row can still be inserted.
          if (!IsValidDateSerial(v.serial)) {
            sqlite3_bind_double(stmt, at, v.serial);
            return false;
          }
          std::string text = SortableDateText(v.serial);
          // `text` dies at the end of this branch, before the statement runs, so SQLite must take
          // its own copy.
          sqlite3_bind_text(stmt, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        } else if constexpr (std::is_same_v<T, JetCurrency>) {
          sqlite3_bind_double(stmt, at, v.amount);
        }
        return true;
      },
      value);
}

}  // namespace vrel
