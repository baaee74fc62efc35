// The links of an HTML document, found by an HTML5 parser (Gumbo), and the document with some of
// them replaced.
//
// A link is the value of an href, src or action attribute of any element, as the parser reads it:
// entities decoded ("&amp;" is "&"), surrounding spaces dropped. Text that only looks like markup
// (inside a comment, a script or style block, a textarea) holds no links. Each link knows where its
// value stands in the source, so replacing links leaves every other byte of the document alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vrel::publish {

struct HtmlLink {
  size_t offset = 0;  // where the value stands in the source, its quotes included
  size_t length = 0;
  std::string element;    // lower-case tag name: "a", "form", "img"; "" for an unknown element
  std::string attribute;  // "href", "src" or "action"
  std::string value;      // as the parser reads it
  bool posted = false;    // the action of a form with method="post"
};

// The links of `html` (UTF-8) in source order. Empty attributes are not links; the href
// of <base> is not one either: it says where the others are relative to.
std::vector<HtmlLink> FindLinks(std::string_view html);

struct LinkEdit {
  size_t offset = 0;  // of an HtmlLink
  size_t length = 0;
  std::string value;  // the new address, written double-quoted and HTML-encoded
};

// `html` with each edit's span replaced; `edits` are in source order and do not overlap.
std::string ApplyLinkEdits(std::string_view html, const std::vector<LinkEdit>& edits);

}  // namespace vrel::publish
