// Value lists: the ";"-separated choices of select lists, radio and check-box groups and the
// quick-fill links of text fields, and their renderer Frm_Values.
//
// An item is "label:value:colour" (value and colour optional) or a bare text that is both label and
// value. A colour "c" or "bg,fg" styles an option's background (and text). There is no escape
// character: labels and values are written as given, so callers may pass markup.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vrel/base/variant.h"

namespace vrel {

struct ValueListItem {
  std::string label;
  std::string value;
  std::string colour;
};

// The items of `list` in order; an empty item (after a trailing ";") has an empty label and value.
// An empty list has no items.
std::vector<ValueListItem> ParseValueList(std::string_view list);

// The style attribute of an option with `colour` (with a leading space), "" for no colour.
std::string ColourStyle(std::string_view colour);

namespace Global_Form {

enum class ValuesMode {
  QuickFill = 0,    // links under a text field that fill it in
  Select = 1,       // options of a drop-down list, one chosen
  Radio = 2,        // radio buttons, one chosen
  Checkbox = 3,     // check boxes, several chosen
  MultiSelect = 4,  // options of a list with a size, several chosen
};

// The HTML of every item of `list` for field `name`, marking the items that `current` chooses:
// single choice compares values exactly; multiple choice reads `current` as a comma-separated list
// compared without regard to case and spaces. A Null `current` counts as "".
std::string Frm_Values(const Variant& name, const Variant& list, const Variant& current, ValuesMode mode);

}  // namespace Global_Form
}  // namespace vrel
