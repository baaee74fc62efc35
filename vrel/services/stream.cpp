/*
 * Keeps a stream's content as one byte string in memory with a single position that reads and
 * writes share. Script calls arrive in Invoke, which maps lower-cased names onto the typed
 * methods. The text methods convert at the boundary, so the buffer holds encoded bytes whichever
 * type is set. Reading, writing and file transfer need Open first, while type, mode and charset
 * can be set on a closed stream and survive Close and a new Open. Files are loaded and saved
 * whole.
 */
#include "vrel/services/stream.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "vrel/base/charset.h"
#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/base/variant_array.h"
#include "vrel/data/db/sql_values.h"
#include "vrel/services/file_system.h"

namespace vrel {

namespace {

// These are ADO's own error numbers, so script code that tests for them finds the values it
// expects.
constexpr int kClosed = 3704;
constexpr int kWrongType = 3001;
constexpr int kCurrentPosition = 3219;

[[noreturn]] void RaiseClosed() { Raise(kClosed, "Operation is not allowed when the object is closed."); }
[[noreturn]] void RaiseWrongType() {
  Raise(kWrongType, "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another.");
}

}  // namespace

Variant BytesVariant(std::string_view bytes) { return ByteArrayValue(bytes.data(), bytes.size()); }

std::string VariantBytes(const Variant& value) {
  if (value.Type() == VarType::String) return value.Str();
  if (!value.IsArray()) Raise(err::kTypeMismatch);
  const VariantArray& array = value.Array();
  std::string bytes;
  bytes.reserve(array.Size());
  for (const Variant& b : array.Elements()) bytes.push_back(static_cast<char>(b.ToByte()));
  return bytes;
}

void Stream::RequireOpen() const {
  if (!open_) RaiseClosed();
}

void Stream::RequireType(int type) const {
  if (type_ != type) RaiseWrongType();
}

// The buffer is left alone, only its interpretation changes: after writing bytes, a caller sets
// Position to 0, then Type to text and Charset, and reads the same bytes as text.
void Stream::Type(int type) {
  if (type != kBinary && type != kText) RaiseWrongType();
  if (open_ && position_ != 0) Raise(kCurrentPosition, "Operation is not allowed in this context.");
  type_ = type;
}

void Stream::Charset(std::string_view charset) {
  if (open_ && position_ != 0) Raise(kCurrentPosition, "Operation is not allowed in this context.");
  // Checking the name here reports a bad one at the assignment instead of at a later WriteText or
  // ReadText.
  if (!IsKnownCharset(charset)) Raise(err::kInvalidCall, "Unknown character set " + std::string(charset));
  charset_ = charset;
}

void Stream::Open() {
  if (open_) Raise(3705, "Operation is not allowed when the object is open.");
  open_ = true;
  bytes_.clear();
  position_ = 0;
}

void Stream::Close() {
  RequireOpen();
  open_ = false;
  bytes_.clear();
  position_ = 0;
}

// A position equal to Size is allowed and is where appending starts. The upper bound keeps
// position_ <= bytes_.size(), which the subtractions and substr calls in the read and write
// methods rely on.
void Stream::Position(int64_t position) {
  RequireOpen();
  if (position < 0 || position > Size()) RaiseWrongType();
  position_ = static_cast<size_t>(position);
}

void Stream::Write(std::string_view bytes) {
  RequireOpen();
  RequireType(kBinary);
  // Replaces only as many old bytes as exist after the position, and the rest of the new data
  // extends the buffer. Writing "XYZ" at position 4 of "abcdef" replaces min(3, 2) = 2 bytes,
  // giving "abcdXYZ" and position 7.
  bytes_.replace(position_, std::min(bytes.size(), bytes_.size() - position_), bytes);
  position_ += bytes.size();
}

std::string Stream::Read(int64_t count) {
  RequireOpen();
  RequireType(kBinary);
  size_t n = bytes_.size() - position_;
  // A negative count means the rest of the stream, and a count beyond the end is cut to what is
  // left, so reading at the end gives an empty string.
  if (count >= 0 && static_cast<size_t>(count) < n) n = static_cast<size_t>(count);
  std::string out = bytes_.substr(position_, n);
  position_ += n;
  return out;
}

void Stream::WriteText(std::string_view text) {
  RequireOpen();
  RequireType(kText);
  std::string bytes = FromUtf8(text, charset_);
  // Lengths here are those of the encoded bytes, not of the UTF-8 text, so the position advances
  // by what the charset needs.
  bytes_.replace(position_, std::min(bytes.size(), bytes_.size() - position_), bytes);
  position_ += bytes.size();
}

std::string Stream::ReadText(int64_t count) {
  RequireOpen();
  RequireType(kText);
  std::string text = ToUtf8(std::string_view(bytes_).substr(position_), charset_);
  position_ = bytes_.size();
  if (count >= 0) return Left(text, count);
  return text;
}

// Saves the whole buffer whatever the position is, and does not move it. The parent folder must
// already exist; it is not created.
void Stream::SaveToFile(std::string_view physical_path, int options) const {
  RequireOpen();
  std::string path = PosixFilePath(physical_path);
  std::error_code ec;
  if (options != 2 && std::filesystem::exists(path, ec)) {
    Raise(err::kFileAlreadyExists, "File already exists: " + std::string(physical_path));
  }
  if (!std::filesystem::is_directory(std::filesystem::path(path).parent_path(), ec)) {
    Raise(err::kPathNotFound, "Path not found: " + std::string(physical_path));
  }
  // A temporary file renamed over the target: a failed write never leaves half a file.
  std::string temporary = path + ".vrel-tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) Raise(err::kPermissionDenied, "Permission denied: " + std::string(physical_path));
    out.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
    // Closing flushes the buffered data, so an error such as a full disk may show only now; the
    // state has to be tested after close and before the rename.
    out.close();
    if (!out) {
      std::remove(temporary.c_str());
      Raise(err::kPermissionDenied, "Write failed: " + std::string(physical_path));
    }
  }
  // The temporary file lies in the target's own folder, so the rename stays on one file system and
  // does not have to copy data.
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::remove(temporary.c_str());
    Raise(err::kPermissionDenied, "Permission denied: " + std::string(physical_path));
  }
}

// The old content is replaced only once the file has been opened, so a missing file leaves the
// buffer and position as they were.
void Stream::LoadFromFile(std::string_view physical_path) {
  RequireOpen();
  std::ifstream in(PosixFilePath(physical_path), std::ios::binary);
  if (!in) Raise(err::kFileNotFound, "File not found: " + std::string(physical_path));
  std::stringstream content;
  content << in.rdbuf();
  bytes_ = content.str();
  position_ = 0;
}

Variant Stream::Invoke(std::string_view name, CallKind kind, std::span<Variant> args) {
  std::string n = LCase(name);
  // Returns a reference, so a missing argument needs an object that outlives the call; the static
  // empty Variant serves as that.
  auto arg = [&](size_t i) -> const Variant& {
    static const Variant missing;
    return i < args.size() ? args[i] : missing;
  };
  // A missing or empty count becomes -1, which Read and ReadText take as "to the end".
  auto count = [&](size_t i) -> int64_t { return i < args.size() && !arg(i).IsEmpty() ? arg(i).ToLong() : -1; };
  bool put = kind == CallKind::PropertyLet || kind == CallKind::PropertySet;
  if (n == "type") {
    // The comma runs the setter, which returns nothing, and then yields an empty Variant as the
    // result. The same form is used for the other calls without a value.
    if (put) return Type(args.back().ToInteger()), Variant();
    return Variant(static_cast<int32_t>(type_));
  }
  if (n == "mode") {
    if (put) return mode_ = args.back().ToInteger(), Variant();
    return Variant(static_cast<int32_t>(mode_));
  }
  if (n == "charset") {
    if (put) return Charset(args.back().ToString()), Variant();
    return Variant(charset_);
  }
  if (n == "position") {
    if (put) return Position(args.back().ToLong()), Variant();
    RequireOpen();
    return Variant(static_cast<int32_t>(position_));
  }
  if (n == "size") {
    RequireOpen();
    return Variant(static_cast<int32_t>(bytes_.size()));
  }
  if (n == "state") return Variant(static_cast<int32_t>(open_ ? 1 : 0));
  if (n == "eos") {
    RequireOpen();
    return Variant(position_ >= bytes_.size());
  }
  if (n == "open") return Open(), Variant();
  if (n == "close") return Close(), Variant();
  // Nothing is pending in a stream that lives in memory, so both are accepted and do nothing.
  if (n == "cancel" || n == "flush") return Variant();
  if (n == "seteos") {
    RequireOpen();
    // Cuts off what lies after the position. As the position never exceeds the size, this cannot
    // lengthen the buffer.
    bytes_.resize(position_);
    return Variant();
  }
  if (n == "write") return Write(VariantBytes(arg(0))), Variant();
  if (n == "read") return BytesVariant(Read(count(0)));
  if (n == "writetext") {
    WriteText(arg(0).Text());
    // Option 1 ends the text with a line break, written through WriteText so that it is encoded in
    // the stream's charset too.
    if (count(1) == 1) WriteText("\r\n");
    return Variant();
  }
  if (n == "readtext") return Variant(ReadText(count(0)));
  if (n == "savetofile") return SaveToFile(arg(0).ToString(), args.size() > 1 ? arg(1).ToInteger() : 1), Variant();
  if (n == "loadfromfile") return LoadFromFile(arg(0).ToString()), Variant();
  return Object::Invoke(name, kind, args);
}

}  // namespace vrel
