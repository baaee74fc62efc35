#include "vrel/base/charset.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <optional>

#include "vrel/base/error.h"
#include "vrel/base/utf8.h"

namespace vrel {
namespace {

struct CharsetInfo {
  std::string_view name;  // canonical, lower case
  const char* encoder;    // iconv name used for writing; nullptr for UTF-8 itself
  const char* decoder;    // iconv name used for reading
  const char* fallback;   // tried on a sequence that `decoder` rejects, or nullptr
  std::size_t unit;       // bytes given up per invalid unit when reading
  bool ascii_compatible;  // ASCII bytes stand for ASCII characters, both ways
  std::string_view question;  // "?" in this set
};

constexpr std::string_view kUtf16LeQuestion{"?\0", 2};
constexpr std::string_view kUtf16BeQuestion{"\0?", 2};

constexpr std::array kCharsets = {
    CharsetInfo{"utf-8", nullptr, nullptr, nullptr, 1, true, "?"},
    CharsetInfo{"gbk", "CP936", "CP936", "GB18030", 1, true, "?"},
    CharsetInfo{"gb18030", "GB18030", "GB18030", nullptr, 1, true, "?"},
    CharsetInfo{"big5", "CP950", "CP950", nullptr, 1, true, "?"},
    CharsetInfo{"utf-16le", "UTF-16LE", "UTF-16LE", nullptr, 2, false, kUtf16LeQuestion},
    CharsetInfo{"utf-16be", "UTF-16BE", "UTF-16BE", nullptr, 2, false, kUtf16BeQuestion},
    CharsetInfo{"iso-8859-1", "ISO-8859-1", "ISO-8859-1", nullptr, 1, true, "?"},
    CharsetInfo{"iso-8859-2", "ISO-8859-2", "ISO-8859-2", nullptr, 1, true, "?"},
    CharsetInfo{"iso-8859-15", "ISO-8859-15", "ISO-8859-15", nullptr, 1, true, "?"},
    CharsetInfo{"windows-1250", "CP1250", "CP1250", nullptr, 1, true, "?"},
    CharsetInfo{"windows-1251", "CP1251", "CP1251", nullptr, 1, true, "?"},
    CharsetInfo{"windows-1252", "CP1252", "CP1252", nullptr, 1, true, "?"},
    CharsetInfo{"windows-1253", "CP1253", "CP1253", nullptr, 1, true, "?"},
    CharsetInfo{"windows-1254", "CP1254", "CP1254", nullptr, 1, true, "?"},
    CharsetInfo{"windows-1255", "CP1255", "CP1255", nullptr, 1, true, "?"},
    CharsetInfo{"windows-1256", "CP1256", "CP1256", nullptr, 1, true, "?"},
    CharsetInfo{"windows-1257", "CP1257", "CP1257", nullptr, 1, true, "?"},
    CharsetInfo{"windows-1258", "CP1258", "CP1258", nullptr, 1, true, "?"},
    // Pages labelled us-ascii routinely hold windows-1252 bytes; browsers read them so too.
    CharsetInfo{"us-ascii", "ASCII", "CP1252", nullptr, 1, true, "?"},
    CharsetInfo{"shift_jis", "CP932", "CP932", nullptr, 1, true, "?"},
    CharsetInfo{"euc-jp", "EUC-JP", "EUC-JP", nullptr, 1, true, "?"},
    CharsetInfo{"euc-kr", "CP949", "CP949", nullptr, 1, true, "?"},
    CharsetInfo{"koi8-r", "KOI8-R", "KOI8-R", nullptr, 1, true, "?"},
};

constexpr std::size_t Index(std::string_view name) {
  for (std::size_t i = 0; i < kCharsets.size(); ++i) {
    if (kCharsets[i].name == name) return i;
  }
  throw "unknown canonical charset";  // compile-time only
}

struct Alias {
  std::string_view label;
  std::size_t set;
};

constexpr std::array kAliases = {
    Alias{"utf-8", Index("utf-8")},
    Alias{"utf8", Index("utf-8")},
    Alias{"unicode-1-1-utf-8", Index("utf-8")},
    Alias{"gbk", Index("gbk")},
    Alias{"gb2312", Index("gbk")},
    Alias{"gb_2312", Index("gbk")},
    Alias{"gb_2312-80", Index("gbk")},
    Alias{"cp936", Index("gbk")},
    Alias{"ms936", Index("gbk")},
    Alias{"windows-936", Index("gbk")},
    Alias{"x-gbk", Index("gbk")},
    Alias{"chinese", Index("gbk")},
    Alias{"csgb2312", Index("gbk")},
    Alias{"iso-ir-58", Index("gbk")},
    Alias{"csiso58gb231280", Index("gbk")},
    Alias{"euc-cn", Index("gbk")},
    Alias{"x-euc-cn", Index("gbk")},
    Alias{"gb18030", Index("gb18030")},
    Alias{"big5", Index("big5")},
    Alias{"cp950", Index("big5")},
    Alias{"ms950", Index("big5")},
    Alias{"x-x-big5", Index("big5")},
    Alias{"csbig5", Index("big5")},
    Alias{"big-5", Index("big5")},
    Alias{"utf-16le", Index("utf-16le")},
    Alias{"utf-16", Index("utf-16le")},
    Alias{"unicode", Index("utf-16le")},
    Alias{"ucs-2", Index("utf-16le")},
    Alias{"csunicode", Index("utf-16le")},
    Alias{"iso-10646-ucs-2", Index("utf-16le")},
    Alias{"unicodefeff", Index("utf-16le")},
    Alias{"utf-16be", Index("utf-16be")},
    Alias{"unicodefffe", Index("utf-16be")},
    Alias{"iso-8859-1", Index("iso-8859-1")},
    Alias{"iso8859-1", Index("iso-8859-1")},
    Alias{"iso_8859-1", Index("iso-8859-1")},
    Alias{"latin1", Index("iso-8859-1")},
    Alias{"l1", Index("iso-8859-1")},
    Alias{"iso-8859-2", Index("iso-8859-2")},
    Alias{"latin2", Index("iso-8859-2")},
    Alias{"iso-8859-15", Index("iso-8859-15")},
    Alias{"latin-9", Index("iso-8859-15")},
    Alias{"windows-1250", Index("windows-1250")},
    Alias{"cp1250", Index("windows-1250")},
    Alias{"windows-1251", Index("windows-1251")},
    Alias{"cp1251", Index("windows-1251")},
    Alias{"windows-1252", Index("windows-1252")},
    Alias{"cp1252", Index("windows-1252")},
    Alias{"x-cp1252", Index("windows-1252")},
    Alias{"windows-1253", Index("windows-1253")},
    Alias{"cp1253", Index("windows-1253")},
    Alias{"windows-1254", Index("windows-1254")},
    Alias{"cp1254", Index("windows-1254")},
    Alias{"windows-1255", Index("windows-1255")},
    Alias{"cp1255", Index("windows-1255")},
    Alias{"windows-1256", Index("windows-1256")},
    Alias{"cp1256", Index("windows-1256")},
    Alias{"windows-1257", Index("windows-1257")},
    Alias{"cp1257", Index("windows-1257")},
    Alias{"windows-1258", Index("windows-1258")},
    Alias{"cp1258", Index("windows-1258")},
    Alias{"us-ascii", Index("us-ascii")},
    Alias{"ascii", Index("us-ascii")},
    Alias{"shift_jis", Index("shift_jis")},
    Alias{"shift-jis", Index("shift_jis")},
    Alias{"sjis", Index("shift_jis")},
    Alias{"x-sjis", Index("shift_jis")},
    Alias{"ms_kanji", Index("shift_jis")},
    Alias{"cp932", Index("shift_jis")},
    Alias{"windows-31j", Index("shift_jis")},
    Alias{"csshiftjis", Index("shift_jis")},
    Alias{"euc-jp", Index("euc-jp")},
    Alias{"x-euc-jp", Index("euc-jp")},
    Alias{"euc-kr", Index("euc-kr")},
    Alias{"cp949", Index("euc-kr")},
    Alias{"windows-949", Index("euc-kr")},
    Alias{"ks_c_5601-1987", Index("euc-kr")},
    Alias{"korean", Index("euc-kr")},
    Alias{"koi8-r", Index("koi8-r")},
    Alias{"koi8", Index("koi8-r")},
};

std::optional<std::size_t> Lookup(std::string_view name) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!name.empty() && space(name.front())) name.remove_prefix(1);
  while (!name.empty() && space(name.back())) name.remove_suffix(1);
  char lower[24];
  if (name.size() > sizeof lower) return std::nullopt;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  }
  const std::string_view key(lower, name.size());
  for (const Alias& a : kAliases) {
    if (a.label == key) return a.set;
  }
  return std::nullopt;
}

std::size_t Require(std::string_view name) {
  const std::optional<std::size_t> set = Lookup(name);
  if (!set) Raise(err::kInvalidCall, "Unknown character set \"" + std::string(name) + "\"");
  return *set;
}

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// iconv descriptors carry conversion state and are not thread-safe, so every thread opens its own,
// once per character set and direction, and keeps them for its lifetime.
class Converters {
 public:
  Converters() {
    encoders_.fill(kNoConverter);
    decoders_.fill(kNoConverter);
    fallbacks_.fill(kNoConverter);
  }
  ~Converters() {
    for (auto* table : {&encoders_, &decoders_, &fallbacks_}) {
      for (iconv_t cd : *table) {
        if (cd != kNoConverter) iconv_close(cd);
      }
    }
  }
  Converters(const Converters&) = delete;
  Converters& operator=(const Converters&) = delete;

  iconv_t Encoder(std::size_t set) { return Open(encoders_[set], kCharsets[set].encoder, "UTF-8"); }
  iconv_t Decoder(std::size_t set) { return Open(decoders_[set], "UTF-8", kCharsets[set].decoder); }
  iconv_t Fallback(std::size_t set) {
    if (!kCharsets[set].fallback) return kNoConverter;
    return Open(fallbacks_[set], "UTF-8", kCharsets[set].fallback);
  }

 private:
  static iconv_t Open(iconv_t& slot, const char* to, const char* from) {
    if (slot == kNoConverter) {
      slot = iconv_open(to, from);
      if (slot == kNoConverter) {
        Raise(err::kInvalidCall, std::string("Character set conversion ") + from + " to " + to +
                                     " is not available on this system");
      }
    }
    return slot;
  }

  std::array<iconv_t, kCharsets.size()> encoders_, decoders_, fallbacks_;
};

Converters& ThreadConverters() {
  thread_local Converters converters;
  return converters;
}

// Output buffer that iconv writes into directly.
class Output {
 public:
  explicit Output(std::size_t capacity) : buf_(capacity < 16 ? 16 : capacity, '\0') {}
  char* ptr() { return buf_.data() + used_; }
  std::size_t room() const { return buf_.size() - used_; }
  void Commit(char* end) { used_ = static_cast<std::size_t>(end - buf_.data()); }
  void Reserve(std::size_t n) {
    if (room() < n) buf_.resize(buf_.size() * 2 + n);
  }
  void Append(std::string_view bytes) {
    Reserve(bytes.size());
    bytes.copy(ptr(), bytes.size());
    used_ += bytes.size();
  }
  std::string Take() && {
    buf_.resize(used_);
    return std::move(buf_);
  }

 private:
  std::string buf_;
  std::size_t used_ = 0;
};

// Writes out whatever state the converter still holds and returns it to its initial state.
void Flush(iconv_t cd, Output& out) {
  for (;;) {
    char* op = out.ptr();
    std::size_t room = out.room();
    const std::size_t r = iconv(cd, nullptr, nullptr, &op, &room);
    const int error = errno;
    out.Commit(op);
    if (r != static_cast<std::size_t>(-1) || error != E2BIG) return;
    out.Reserve(64);
  }
}

// Runs iconv over all of `text`. On a sequence that iconv refuses (EILSEQ: invalid or not
// convertible; EINVAL: incomplete at the end), on_bad(in, left, out) is called with the input
// positioned at it; it must consume at least one byte.
template <typename OnBad>
std::string Convert(iconv_t cd, std::string_view text, std::size_t capacity, OnBad on_bad) {
  Output out(capacity);
  char* in = const_cast<char*>(text.data());  // iconv's signature; the input is not written
  std::size_t left = text.size();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  while (left > 0) {
    char* op = out.ptr();
    std::size_t room = out.room();
    const std::size_t r = iconv(cd, &in, &left, &op, &room);
    const int error = errno;
    out.Commit(op);
    if (r != static_cast<std::size_t>(-1)) break;
    if (error == E2BIG) {
      out.Reserve(left * 2 + 16);
      continue;
    }
    Flush(cd, out);
    on_bad(in, left, out);
  }
  Flush(cd, out);
  return std::move(out).Take();
}

// Decodes exactly one character with the fallback decoder: a two-byte or a four-byte sequence.
bool DecodeOneWithFallback(iconv_t fallback, char*& in, std::size_t& left, Output& out) {
  for (std::size_t size : {std::size_t{2}, std::size_t{4}}) {
    if (size > left) return false;
    iconv(fallback, nullptr, nullptr, nullptr, nullptr);
    char* p = in;
    std::size_t n = size;
    char buf[16];
    char* op = buf;
    std::size_t room = sizeof buf;
    const std::size_t r = iconv(fallback, &p, &n, &op, &room);
    if (r != static_cast<std::size_t>(-1) && n == 0) {
      out.Append(std::string_view(buf, static_cast<std::size_t>(op - buf)));
      in += size;
      left -= size;
      return true;
    }
    if (errno != EINVAL) return false;  // only an incomplete pair may be a four-byte sequence
  }
  return false;
}

}  // namespace

std::string ToUtf8(std::string_view bytes, std::string_view charset) {
  const std::size_t set = Require(charset);
  const CharsetInfo& info = kCharsets[set];
  if (!info.decoder) return utf8::Sanitize(bytes);
  if (info.ascii_compatible && utf8::IsAscii(bytes)) return std::string(bytes);
  Converters& converters = ThreadConverters();
  const iconv_t cd = converters.Decoder(set);
  const iconv_t fallback = converters.Fallback(set);
  return Convert(cd, bytes, bytes.size() * 2, [&](char*& in, std::size_t& left, Output& out) {
    if (fallback != kNoConverter && DecodeOneWithFallback(fallback, in, left, out)) return;
    out.Append("\xEF\xBF\xBD");  // U+FFFD
    const std::size_t skip = info.unit < left ? info.unit : left;
    in += skip;
    left -= skip;
  });
}

std::string FromUtf8(std::string_view text, std::string_view charset) {
  const std::size_t set = Require(charset);
  const CharsetInfo& info = kCharsets[set];
  std::string clean;
  if (!utf8::IsValid(text)) {
    clean = utf8::Sanitize(text);  // so that iconv only ever refuses unencodable characters
    text = clean;
  }
  if (!info.encoder) return std::string(text);
  if (info.ascii_compatible && utf8::IsAscii(text)) return std::string(text);
  const iconv_t cd = ThreadConverters().Encoder(set);
  const std::size_t capacity = info.unit == 2 ? text.size() * 2 : text.size();
  return Convert(cd, text, capacity, [&](char*& in, std::size_t& left, Output& out) {
    out.Append(info.question);
    const std::size_t skip = utf8::CharSize(std::string_view(in, left), 0);
    in += skip;
    left -= skip;
  });
}

bool IsKnownCharset(std::string_view name) { return Lookup(name).has_value(); }

std::string NormalizeCharset(std::string_view name) {
  const std::optional<std::size_t> set = Lookup(name);
  return set ? std::string(kCharsets[*set].name) : std::string();
}

}  // namespace vrel
