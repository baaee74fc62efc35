// Title style codes: a colour digit (first character) and a decoration digit (last character).
//
// Colours 2 to 9 are red, orange, yellow, green, cyan, blue, purple and gray; 1 is the page's own.
// Decorations 2 to 8 are the combinations of bold, italic and underline; 1 and 9 are none. "11"
// means no styling.
#pragma once

#include <string>

#include "vrel/base/variant.h"

namespace vrel {

struct StyleDigits {
  int colour;
  int decoration;
};

// The digits of a style code; a first or last character that is not a digit raises 13.
StyleDigits StyleDigitsOf(const Variant& code);

// CSS text of a colour / decoration digit; "" for a digit without one.
std::string ColourCss(int colour);
std::string DecorationCss(int decoration);

// Colour names of the digits 2 to 9 ("" for any other), as the picker and its scripts use them.
std::string ColourName(int colour);

// Whether a decoration digit turns bold, italic or underline on.
bool DecorationIsBold(int decoration);
bool DecorationIsItalic(int decoration);
bool DecorationIsUnderlined(int decoration);

// The decoration digit of the picker's switches, each "1" for on: "100" gives 2, ..., "111" 8; any
// other text 1.
int DecorationOfSwitches(const std::string& bold_italic_underline);

}  // namespace vrel
