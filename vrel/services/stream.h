// Stream: the byte and text stream component "ADODB.Stream".
//
// A binary stream (Type 1) holds bytes; a text stream (Type 2) converts between the library's UTF-8
// text and bytes in its Charset (vrel/base/charset.h). Type and Charset may change only while the
// position is 0, as in the original component, so a stream written as bytes can be rewound and read
// as text. Files are Windows-form physical paths (see file_system.h); SaveToFile with option 2
// replaces a file, with 1 refuses an existing one (58).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vrel/base/object.h"
#include "vrel/base/variant.h"

namespace vrel {

inline constexpr const char* kStreamProgId = "ADODB.Stream";

class Stream : public Object {
 public:
  static constexpr int kBinary = 1;
  static constexpr int kText = 2;

  std::string TypeName() const override { return "Stream"; }
  // Type, Mode, Charset, Position, Size, State (properties); Open, Close, Cancel, Write, Read,
  // WriteText, ReadText, SaveToFile, LoadFromFile, SetEOS, Flush (methods).
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override;

  void Type(int type);
  int Type() const { return type_; }
  void Charset(std::string_view charset);
  const std::string& Charset() const { return charset_; }
  void Open();
  void Close();
  bool IsOpen() const { return open_; }
  int64_t Position() const { return static_cast<int64_t>(position_); }
  void Position(int64_t position);
  int64_t Size() const { return static_cast<int64_t>(bytes_.size()); }

  // Binary: raw bytes at the position (overwriting, extending).
  void Write(std::string_view bytes);
  std::string Read(int64_t count = -1);
  // Text: the text in Charset at the position.
  void WriteText(std::string_view text);
  std::string ReadText(int64_t count = -1);

  void SaveToFile(std::string_view physical_path, int options = 1) const;
  void LoadFromFile(std::string_view physical_path);

  const std::string& Bytes() const { return bytes_; }

 private:
  void RequireOpen() const;
  void RequireType(int type) const;

  int type_ = kBinary;
  int mode_ = 0;
  std::string charset_ = "unicode";
  std::string bytes_;
  size_t position_ = 0;
  bool open_ = false;
};

// A byte array Variant (zero-based, Byte elements) from bytes, and the bytes of one; a Byte array,
// an array of numbers 0..255 or text (taken as its UTF-8 bytes) are accepted, anything else is 13.
Variant BytesVariant(std::string_view bytes);
std::string VariantBytes(const Variant& value);

}  // namespace vrel
