#include "vrel/admin/title_style.h"

#include "vrel/base/text.h"

namespace vrel {
namespace {

// Int() of one character of the code: it must read as a number.
int DigitOf(const std::string& character) { return static_cast<int>(Int(Variant(character).ToDouble())); }

constexpr const char* kColourNames[] = {"red", "orange", "yellow", "green", "cyan", "blue", "purple", "gray"};

// Bold, italic and underline per decoration digit 1 to 9; index 0 stands for any other digit.
constexpr bool kSwitches[10][3] = {
    {false, false, false}, {false, false, false}, {true, false, false}, {false, true, false},
    {false, false, true},  {true, true, false},   {true, false, true},  {false, true, true},
    {true, true, true},    {false, false, false},
};

const bool* SwitchesOf(int decoration) {
  return kSwitches[decoration >= 1 && decoration <= 9 ? decoration : 0];
}

}  // namespace

StyleDigits StyleDigitsOf(const Variant& code) {
  std::string text = code.Text();
  return {DigitOf(Left(text, 1)), DigitOf(Right(text, 1))};
}

std::string ColourName(int colour) { return colour >= 2 && colour <= 9 ? kColourNames[colour - 2] : ""; }

std::string ColourCss(int colour) {
  std::string name = ColourName(colour);
  return name.empty() ? "" : "color:" + name + ";";
}

std::string DecorationCss(int decoration) {
  const bool* on = SwitchesOf(decoration);
  std::string css;
  if (on[0]) css += "font-weight:bold;";
  if (on[1]) css += "font-style:italic;";
  if (on[2]) css += "text-decoration:underline;";
  return css;
}

bool DecorationIsBold(int decoration) { return SwitchesOf(decoration)[0]; }
bool DecorationIsItalic(int decoration) { return SwitchesOf(decoration)[1]; }
bool DecorationIsUnderlined(int decoration) { return SwitchesOf(decoration)[2]; }

int DecorationOfSwitches(const std::string& bold_italic_underline) {
  static constexpr const char* kCodes[] = {"100", "010", "001", "110", "101", "011", "111"};
  for (int i = 0; i < 7; ++i) {
    if (bold_italic_underline == kCodes[i]) return i + 2;
  }
  return 1;
}

}  // namespace vrel
