// The key column in an ordering, for the list classes that make their orderings unique with it.
//
// A column reference is compared by its parts, not as text: "id", "ID", "[id]", "`id`", "a.id" and
// "[a].[id]" all name the column id, so an ordering that already ends ties with the key is not
// given a second, possibly ambiguous, key. When both references carry a table, the tables must
// match too ("b.id" is not the key "a.id").
#pragma once

#include <string>
#include <string_view>

namespace vrel {

// True when the ordering item (a column reference, then optionally blanks and words such as
// "desc") names the column `key`.
bool OrderItemNamesKey(std::string_view item, std::string_view key);

// True when one item of the ","-separated ordering names `key`.
bool OrderNamesKey(std::string_view order, std::string_view key);

// The key as the column list names it: "a.id" for the key "id" and the fields "a.id,a.title", so
// that an ordering by it is not ambiguous on a join. `key` as it is when it names a table itself
// or when the list has no qualified reference to it.
std::string KeyAsFieldsNameIt(std::string_view fields, std::string_view key);

}  // namespace vrel
