// How a Jet value is stored in its stand-in column (see stand_in_schema.h): dates in the sortable
// text form the SQLite driver reads back as dates, Yes/No as 1 or 0, Currency as a real number.
#pragma once

#include <sqlite3.h>

#include "vrel/migration/jet_table.h"

namespace vrel {

// Binds `value` to parameter `at`. False when the value is a date outside the years 100 to 9999,
// which no Date can hold: it is then stored as its number of days.
bool BindStandInValue(sqlite3_stmt* stmt, int at, const JetValue& value);

}  // namespace vrel
