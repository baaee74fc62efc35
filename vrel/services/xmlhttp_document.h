// XmlDocument: what responseXML of the HTTP client gives, the fetched XML as a document.
//
// The bytes are decoded in the encoding their declaration names (<?xml ... encoding="gb2312"?>),
// else as UTF-8 (a UTF-16 byte-order mark selects UTF-16). `xml` is the document's text, `text` its
// character data: tags, comments and processing instructions dropped, CDATA kept, the five named
// entities and numeric references decoded. An empty or malformed document (no root element, tags
// that do not nest) has an empty `xml` and `text` and a non-zero parseError.errorCode, as the
// original parser leaves an empty document behind.
#pragma once

#include <string>
#include <string_view>

#include "vrel/base/object.h"
#include "vrel/base/variant.h"

namespace vrel {

class XmlDocument : public Object {
 public:
  explicit XmlDocument(std::string_view bytes);

  std::string TypeName() const override { return "DOMDocument"; }
  // xml, text (properties), parseError (an object with errorCode and reason).
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override;

  const std::string& xml() const { return xml_; }
  const std::string& text() const { return text_; }
  bool parsed() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  std::string xml_;
  std::string text_;
  std::string error_;
};

}  // namespace vrel
