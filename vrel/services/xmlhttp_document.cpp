/*
 * Turns fetched bytes into a document object that answers script reads of its text and error
 * state. All the work happens in the constructor: it picks an encoding, converts the bytes to
 * UTF-8 and makes one pass over the markup, using a stack of open element names to check nesting.
 * Reads through Invoke then only hand back stored results. An empty error string is the mark of
 * success, and the document text and character data are stored only in that case.
 */
#include "vrel/services/xmlhttp_document.h"

#include <vector>

#include "vrel/base/charset.h"
#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/base/utf8.h"

namespace vrel {

namespace {

// Runs on the undecoded bytes, so it relies on the declaration being readable as ASCII. The search
// stops at the first "?>", which keeps an "encoding" in the content from being taken for the
// declared one. A missing or unclosed value falls back to UTF-8.
std::string DeclaredEncoding(std::string_view bytes) {
  if (!bytes.starts_with("<?xml")) return "utf-8";
  size_t end = bytes.find("?>");
  std::string_view decl = bytes.substr(0, end);
  size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return "utf-8";
  size_t quote = decl.find_first_of("\"'", at);
  if (quote == std::string_view::npos) return "utf-8";
  // The closing quote must be the same character as the opening one, so either quote style works.
  size_t close = decl.find(decl[quote], quote + 1);
  if (close == std::string_view::npos) return "utf-8";
  return std::string(decl.substr(quote + 1, close - quote - 1));
}

// Appends the character of a numeric reference ("#65", "#x41"); false when it is no character.
bool AppendReference(std::string_view ref, std::string& out) {
  bool hex = ref.size() > 1 && (ref[1] == 'x' || ref[1] == 'X');
  std::string_view digits = ref.substr(hex ? 2 : 1);
  // Eight digits at most keep the value within 32 bits, so the sum below cannot overflow.
  if (digits.empty() || digits.size() > 8) return false;
  unsigned long code = 0;
  for (char c : digits) {
    // Setting bit 0x20 lowers a letter, so "#x4A" gives 4 * 16 + 10 = 74, "J".
    int d = (c >= '0' && c <= '9') ? c - '0' : hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1;
    if (d < 0) return false;
    code = code * (hex ? 16 : 10) + static_cast<unsigned>(d);
  }
  // Zero, surrogates and values past the Unicode range have no valid UTF-8 form here.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  utf8::Append(out, static_cast<char32_t>(code));
  return true;
}

// Character data with entities decoded; false on an unknown entity.
bool AppendCharacterData(std::string_view data, std::string& out) {
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i] != '&') {
      out += data[i];
      continue;
    }
    size_t semi = data.find(';', i);
    if (semi == std::string_view::npos) return false;
    std::string_view ref = data.substr(i + 1, semi - i - 1);
    bool known = false;
    for (const auto& [name, c] : kNamed) {
      if (ref == name) {
        out += c;
        known = true;
      }
    }
    if (!known && !(ref.starts_with("#") && AppendReference(ref, out))) return false;
    // Resumes after the semicolon, so decoded output is never scanned again: "&amp;lt;" yields
    // "&lt;", not "<".
    i = semi;
  }
  return true;
}

// The character data of a document, or an error text when it is not well nested.
std::string Parse(std::string_view xml, std::string& text) {
  // The names are views into xml, which must outlive the stack.
  std::vector<std::string_view> open;
  bool root_seen = false;
  size_t i = 0;
  while (i < xml.size()) {
    size_t lt = xml.find('<', i);
    std::string_view data = xml.substr(i, lt == std::string_view::npos ? std::string_view::npos : lt - i);
    // Character data counts only inside an element; outside the root only white space and
    // byte-order mark bytes may stand.
    if (!open.empty()) {
      if (!AppendCharacterData(data, text)) return "Invalid entity reference.";
    } else if (data.find_first_not_of(" \t\r\n\xEF\xBB\xBF") != std::string_view::npos) {
      return "Invalid at the top level of the document.";
    }
    if (lt == std::string_view::npos) break;
    std::string_view rest = xml.substr(lt);
    auto skip = [&](std::string_view opener, std::string_view closer) -> bool {
      if (!rest.starts_with(opener)) return false;
      size_t end = rest.find(closer, opener.size());
      // An unterminated construct sets i past xml.size(), a position no real closer can give,
      // which the caller tests for.
      i = end == std::string_view::npos ? xml.size() + 1 : lt + end + closer.size();
      return true;
    };
    // Must come before the "<!" case below, which would otherwise swallow the section and drop its
    // text.
    if (rest.starts_with("<![CDATA[")) {
      size_t end = rest.find("]]>");
      if (end == std::string_view::npos || open.empty()) return "Invalid CDATA section.";
      text += rest.substr(9, end - 9);
      i = lt + end + 3;
      continue;
    }
    // The order matters: "<!--" also begins with "<!", and a comment may contain ">".
    if (skip("<!--", "-->") || skip("<?", "?>") || skip("<!", ">")) {
      if (i > xml.size()) return "Unterminated markup.";
      continue;
    }
    size_t gt = rest.find('>');
    if (gt == std::string_view::npos) return "Unterminated tag.";
    std::string_view tag = rest.substr(1, gt - 1);
    i = lt + gt + 1;
    if (tag.starts_with("/")) {
      std::string name = Trim(tag.substr(1));
      if (open.empty() || open.back() != name) return "End tag does not match the start tag.";
      open.pop_back();
      continue;
    }
    size_t name_end = tag.find_first_of(" \t\r\n/");
    std::string_view name = tag.substr(0, name_end);
    if (name.empty()) return "Invalid tag name.";
    if (open.empty() && root_seen) return "Only one top level element is allowed.";
    root_seen = true;
    // A self-closing tag is never pushed, as no end tag will pop it; "<a/>" alone still counts as
    // the root.
    if (!tag.ends_with("/")) open.push_back(name);
  }
  if (!root_seen) return "XML document must have a top level element.";
  if (!open.empty()) return "The following tags were not closed: " + std::string(open.back()) + ".";
  return "";
}

// Holds its own copy of the reason, so it stays valid after the document is gone.
class ParseError : public Object {
 public:
  explicit ParseError(std::string reason) : reason_(std::move(reason)) {}
  std::string TypeName() const override { return "IXMLDOMParseError"; }
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override {
    std::string n = LCase(name);
    if (n == "errorcode") return Variant(static_cast<int32_t>(reason_.empty() ? 0 : -1072896659));
    if (n == "reason") return Variant(reason_);
    return Object::Invoke(name, kind, args);
  }

 private:
  std::string reason_;
};

}  // namespace

XmlDocument::XmlDocument(std::string_view bytes) {
  std::string decoded;
  try {
    if (bytes.starts_with("\xFF\xFE")) {
      decoded = ToUtf8(bytes.substr(2), "utf-16le");
    } else {
      // The mark has to go first, since the declaration is recognised only at the very first byte.
      if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
      decoded = ToUtf8(bytes, DeclaredEncoding(bytes));
    }
  } catch (const ScriptError& e) {
    error_ = e.description();
    return;
  }
  std::string text;
  error_ = Parse(decoded, text);
  // After a failure, text may hold what was gathered before the error; it is discarded here.
  if (error_.empty()) {
    xml_ = std::move(decoded);
    text_ = std::move(text);
  }
}

Variant XmlDocument::Invoke(std::string_view name, CallKind kind, std::span<Variant> args) {
  std::string n = LCase(name);
  if (n == "xml") return Variant(xml_);
  if (n == "text") return Variant(text_);
  if (n == "parseerror") return Variant(std::make_shared<ParseError>(error_));
  return Object::Invoke(name, kind, args);
}

}  // namespace vrel
