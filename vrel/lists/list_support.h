// Small pieces both list classes build on: page arithmetic, numbers written into statements,
// identifier quoting, and reading the recordset of a statement run through Lib.Query.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "vrel/base/variant.h"

namespace vrel {

class Lib;
class Recordset;

// The classic Mod: both operands rounded to whole numbers (halves to even) first; a zero divisor
// raises 11 (division by zero).
double WholeMod(double a, double b);

// Pages that `records` rows fill at `size` rows a page: rounded up, 0 rows give 0 pages. A size of
// 0 raises 11.
double PagesFor(double records, double size);

// A whole number as it is written into a statement: plain decimal digits, no exponent.
std::string IntegerText(double value);

// `name` in the dialect's identifier quotes, unless it holds the opening quote, a "," or a blank
// (then it is taken as already quoted, or as an expression such as a join).
std::string QuoteTableName(const std::string& name);
// Every name of a ","-separated list in the identifier quotes: "id,title" gives "[id],[title]".
std::string QuoteNameList(const std::string& names);

// Opens the shared connection when it is closed. When it cannot be opened the page has ended
// (EnsureConnection wrote its message): control does not return to the page.
void EnsureSharedConnectionOpen();

// The recordset that Lib.Query returned; when the statement failed it returned none, and this
// raises 424 with the statement's error text.
std::shared_ptr<Recordset> StatementRecordset(const Variant& result);

// Counts a statement that a list class ran on the shared connection itself (a keyset recordset)
// in DataQuerys of `lib`, as Lib.Query counts its own.
void CountOwnStatement(Lib& lib);

// The first column of the first row of a statement run through Lib.Query (a count).
Variant FirstColumnOf(const std::string& sql);

}  // namespace vrel
