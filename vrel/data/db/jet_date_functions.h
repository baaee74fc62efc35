// Jet's DateDiff as an SQLite expression, for the Jet rewrite (jet_sql.h).
//
// The expression reads its dates with SQLite's date functions, so it answers for dates in the
// stored form (SortableDateText) and for the clock expressions of the rewrite; it is Null for text
// SQLite cannot read as a date, such as the unpadded "2009-1-5" of files written before dates were
// stored sortably.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vrel {

// DateDiff(interval, date1, date2): the number of interval boundaries from date1 to date2, as Jet
// counts them ("yyyy", "q", "m", "y", "d", "w", "ww" with weeks from Sunday, "h", "n", "s"; any
// letter case). date1 and date2 are SQLite expressions. nullopt for another interval.
std::optional<std::string> SqliteDateDiff(std::string_view interval, const std::string& date1,
                                          const std::string& date2);

}  // namespace vrel
