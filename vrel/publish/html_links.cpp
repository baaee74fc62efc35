/*
 * Finds the links in HTML by walking Gumbo's parse tree, and splices new addresses into the same
 * text. FindLinks parses, Collect gathers each link with its byte span, and a final sort restores
 * source order. ApplyLinkEdits works from such spans alone, without parsing again, so it must get
 * the very text the offsets were taken from.
 */
#include "vrel/publish/html_links.h"

#include <gumbo.h>
#include <strings.h>

#include <algorithm>
#include <memory>
#include <set>

#include "vrel/frame/host/encoding.h"

namespace vrel::publish {
namespace {

bool IsLinkAttribute(const char* name) {
  return strcasecmp(name, "href") == 0 || strcasecmp(name, "src") == 0 || strcasecmp(name, "action") == 0;
}

// An all-space value gives "", which Collect then skips; without the npos test substr would throw.
std::string Trimmed(const char* value) {
  std::string_view text(value);
  const char* space = " \t\n\r\f";
  size_t first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(space) - first + 1));
}

// A form without a method is not posted, as HTML's default is GET.
bool IsPostedForm(const GumboElement& element) {
  if (element.tag != GUMBO_TAG_FORM) return false;
  const GumboAttribute* method = gumbo_get_attribute(&element.attributes, "method");
  return method && strcasecmp(Trimmed(method->value).c_str(), "post") == 0;
}

// Walks the tree depth first. `source` must be the buffer the parser read, because an offset is
// the distance between two pointers into it.
void Collect(const GumboNode* node, const char* source, std::set<size_t>& seen, std::vector<HtmlLink>& links) {
  if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) return;
  const GumboElement& element = node->v.element;
  if (element.tag != GUMBO_TAG_BASE) {
    for (unsigned i = 0; i < element.attributes.length; ++i) {
      auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
      const GumboStringPiece& original = attribute->original_value;
      if (!IsLinkAttribute(attribute->name) || original.length == 0 || !original.data) continue;
      std::string value = Trimmed(attribute->value);
      if (value.empty()) continue;
      size_t offset = static_cast<size_t>(original.data - source);
      // The parser copies an element it has to reopen (misnested inline markup); its attributes
      // still point at the one place in the source.
      if (!seen.insert(offset).second) continue;
      HtmlLink link;
      link.offset = offset;
      link.length = original.length;
      link.element = element.tag == GUMBO_TAG_UNKNOWN ? "" : gumbo_normalized_tagname(element.tag);
      link.attribute = attribute->name;
      link.value = std::move(value);
      link.posted = IsPostedForm(element);
      links.push_back(std::move(link));
    }
  }
  for (unsigned i = 0; i < element.children.length; ++i) {
    Collect(static_cast<const GumboNode*>(element.children.data[i]), source, seen, links);
  }
}

}  // namespace

std::vector<HtmlLink> FindLinks(std::string_view html) {
  auto destroy = [](GumboOutput* output) { gumbo_destroy_output(&kGumboDefaultOptions, output); };
  std::unique_ptr<GumboOutput, decltype(destroy)> output(
      gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size()), destroy);
  std::vector<HtmlLink> links;
  if (!output) return links;
  std::set<size_t> seen;
  // The document node is no element and Collect would turn it away, so its children are handed
  // over instead.
  const GumboNode* document = output->document;
  for (unsigned i = 0; i < document->v.document.children.length; ++i) {
    Collect(static_cast<const GumboNode*>(document->v.document.children.data[i]), html.data(), seen, links);
  }
  // The tree does not keep source order (foster parenting, attributes of a repeated <body>).
  std::sort(links.begin(), links.end(), [](const HtmlLink& a, const HtmlLink& b) { return a.offset < b.offset; });
  return links;
}

// Copies the text between edits and writes each new value over its span. In href="x.asp", an edit
// at offset 5 with length 7 and value x.html gives href="x.html", and copying goes on from 12. An
// offset below `done` would wrap round, hence the required order.
std::string ApplyLinkEdits(std::string_view html, const std::vector<LinkEdit>& edits) {
  std::string out;
  out.reserve(html.size());
  size_t done = 0;
  for (const LinkEdit& edit : edits) {
    out.append(html.substr(done, edit.offset - done));
    out += '"' + HtmlEncode(edit.value) + '"';
    done = edit.offset + edit.length;
  }
  out.append(html.substr(done));
  return out;
}

}  // namespace vrel::publish
