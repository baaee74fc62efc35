// The regular expressions that the template members run through Reg (IgnoreCase and Global on),
// named so that the members and the tests of the patterns share one text.
//
// The texts are those sites have always relied on, quirks included; each comment says the quirk.
#pragma once

#include <string>
#include <string_view>

namespace vrel::template_patterns {

// GetTemplate. The host's include comment; "(../)*" eats any two characters and a slash, so a
// two-letter leading folder goes too. Group 2 is the file.
inline constexpr const char* kIncludeDirective = "<!--#include file=\"(../)*(.+?)\"-->";
// The include marker that the directive becomes; group 1 is the file and its attributes.
inline constexpr const char* kIncludeMarker = "{file:(.+?)}";
// An asset link into the template's images/, css/ or js/ folder: group 1 the tag up to the
// attribute, 2 the attribute, 3 the quote ("|" counts as one), 5 the folder, 6 the rest of the
// address, 7 the rest of the tag. One line only: "." does not cross a line break.
inline constexpr const char* kAssetLink =
    "<(.*?)(src=|href=|value=|background=)(['|\"])(../)*(images/|css/|js/)(.*?)\\3(.*?)>";

// Parser. A block tag: group 1 the attributes (up to the first ">"), 2 the body (up to the first
// closing tag, so a nested pair ends at its inner tag).
inline constexpr const char* kBlockTag = "<vrelpad([\\s\\S]*?)>([\\s\\S]*?)</vrelpad>";
// A block tag holding one nested block: groups outer attributes, text before, inner attributes,
// inner body, text after.
inline constexpr const char* kNestedBlockTag =
    "<vrelpad([\\s\\S]*?)>([\\s\\S]*?)<vrelpad([\\s\\S]*?)>([\\s\\S]*?)</vrelpad>([\\s\\S]*?)</vrelpad>";

// GetAttr. Every name="value" pair: group 1 the name (letters, with one leading "_"), 3 the value.
inline constexpr const char* kAttributeList = "(\\_{0,1}[A-Za-z]+)=(['|\"])(.+?)(\\2)";
// One named attribute: a blank before the name and after the closing quote; group 2 the value.
// The name goes in as written: callers pass plain attribute names.
inline std::string AttributeLookup(std::string_view name) {
  return " " + std::string(name) + "=(['|\"])(.+?)(\\1) ";
}

// ParserIF. group 2 the test (one line), 4 the body with its <else>.
inline constexpr const char* kConditionalBlock = "<if test=(['|\"])(.+?)(\\1)>([\\s\\S]*?)</if>";

// GetPicture. A picture address that starts with `prefix`, which is pattern text ("http://",
// "uploadfile/" or "http://img\.").
inline std::string PictureAddress(std::string_view prefix) {
  return "(" + std::string(prefix) + "(.[^>]+?)\\.(jpg|gif|png|bmp|jpeg))";
}

// FormatHTML. A script element, over several lines.
inline constexpr const char* kScriptElement = "<script([\\s\\S]*?)</script>";
// An empty container element: its opening tag, a line break and tabs, its closing tag.
inline std::string EmptyContainer(std::string_view tag) {
  std::string t(tag);
  return "<" + t + "(.*?)>\r\n(\t)+</" + t + ">";
}

}  // namespace vrel::template_patterns
