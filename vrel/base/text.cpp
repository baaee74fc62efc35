#include "vrel/base/text.h"

#include <locale.h>
#include <wctype.h>

#include <optional>

#include "vrel/base/error.h"
#include "vrel/base/utf8.h"

namespace vrel {
namespace {

// glibc's C.UTF-8 locale carries the full Unicode case tables; it is created once and never freed
// (locale_t objects are safe to share between threads). Without it only ASCII changes case.
locale_t CaseLocale() {
  static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
  return loc;
}

char32_t AsciiLower(char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
char32_t AsciiUpper(char32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

char32_t ToLower(char32_t c) {
  if (c < 0x80) return AsciiLower(c);
  const locale_t loc = CaseLocale();
  return loc ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), loc)) : c;
}

char32_t ToUpper(char32_t c) {
  if (c < 0x80) return AsciiUpper(c);
  const locale_t loc = CaseLocale();
  return loc ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), loc)) : c;
}

// Comparison key of one character under text compare. Upper then lower case brings together
// characters that share a capital (σ and ς, k and the Kelvin sign). Invalid bytes get keys beyond
// Unicode, so each matches only the same byte.
char32_t FoldKey(const utf8::Char& c, unsigned char byte) {
  if (!c.valid) return 0x110000 + byte;
  if (c.code < 0x80) return AsciiLower(c.code);
  return ToLower(ToUpper(c.code));
}

std::u32string FoldKeys(std::string_view s) {
  std::u32string keys;
  keys.reserve(s.size());
  for (const utf8::Char c : utf8::Chars(s)) keys.push_back(FoldKey(c, s[c.offset]));
  return keys;
}

std::string AsciiLowerCopy(std::string_view s) {
  std::string out(s);
  for (char& ch : out) ch = static_cast<char>(AsciiLower(static_cast<unsigned char>(ch)));
  return out;
}

void RequireNonNegative(std::int64_t n) {
  if (n < 0) Raise(err::kInvalidCall);
}

// A position in a text that moves only forward, counting characters as it goes.
struct Cursor {
  std::string_view s;
  std::size_t byte = 0;
  std::size_t chr = 0;

  void Step() {
    if (static_cast<unsigned char>(s[byte]) < 0x80) {
      ++byte;
    } else {
      byte += utf8::CharSize(s, byte);
    }
    ++chr;
  }
  // Stops at the end of the text when it has fewer characters.
  void ToChar(std::size_t target) {
    while (chr < target && byte < s.size()) {
      const std::size_t run = utf8::AsciiPrefix(s.substr(byte, target - chr));
      byte += run;
      chr += run;
      if (run == 0) Step();
    }
  }
  // Stops at the first character boundary at or after target.
  void ToByte(std::size_t target) {
    while (byte < target && byte < s.size()) {
      const std::size_t run = utf8::AsciiPrefix(s.substr(byte, target - byte));
      byte += run;
      chr += run;
      if (run == 0) Step();
    }
  }
};

struct Span {
  std::size_t begin_byte, end_byte;
  std::size_t begin_chr, end_chr;
};

// Finds the occurrences of a non-empty text in another, left to right, reporting both byte and
// character positions. Binary compare searches bytes and accepts only a match that begins and
// ends on character boundaries (which always holds for well-formed text). Text compare on ASCII
// texts searches lower-case copies; otherwise it searches arrays of folded code points, which
// keep one entry per character so that positions carry over.
class Finder {
 public:
  Finder(std::string_view s, std::string_view find, bool textCompare) : s_(s), find_(find) {
    if (textCompare) {
      if (utf8::IsAscii(s) && utf8::IsAscii(find)) {
        lower_s_ = AsciiLowerCopy(s);
        lower_find_ = AsciiLowerCopy(find);
        s_ = lower_s_;
        find_ = lower_find_;
      } else {
        keys_ = FoldKeys(s);
        find_keys_ = FoldKeys(find);
        folded_ = true;
      }
    }
    cursor_.s = s_;
  }

  // Byte offset of character index c (0-based); the size of the text when it is shorter. Calls
  // must not go backwards.
  std::size_t ByteOf(std::size_t c) {
    cursor_.ToChar(c);
    return cursor_.byte;
  }

  // The first occurrence that begins at character index `from` or later. Calls must not go
  // backwards.
  std::optional<Span> Next(std::size_t from) {
    cursor_.ToChar(from);
    if (cursor_.chr < from) return std::nullopt;
    if (folded_) {
      const std::size_t idx = std::u32string_view(keys_).find(find_keys_, from);
      if (idx == std::u32string_view::npos) return std::nullopt;
      cursor_.ToChar(idx);
      Cursor end = cursor_;
      end.ToChar(idx + find_keys_.size());
      return Span{cursor_.byte, end.byte, idx, end.chr};
    }
    std::size_t search = cursor_.byte;
    for (;;) {
      const std::size_t m = s_.find(find_, search);
      if (m == std::string_view::npos) return std::nullopt;
      cursor_.ToByte(m);
      if (cursor_.byte != m) {  // the match begins inside a character
        search = cursor_.byte;
        continue;
      }
      Cursor end = cursor_;
      end.ToByte(m + find_.size());
      if (end.byte == m + find_.size()) return Span{m, end.byte, cursor_.chr, end.chr};
      search = m + 1;  // the match ends inside a character
    }
  }

  // Whether the texts are searched as folded code points rather than bytes.
  bool folded() const { return folded_; }
  // The bytes searched when not folded: the texts themselves, or their lower-case copies.
  std::string_view hay() const { return s_; }
  std::string_view needle() const { return find_; }
  const std::u32string& keys() const { return keys_; }
  const std::u32string& find_keys() const { return find_keys_; }

 private:
  std::string_view s_, find_;
  std::string lower_s_, lower_find_;
  std::u32string keys_, find_keys_;
  bool folded_ = false;
  Cursor cursor_;
};

// `ascii` is a template argument so that the loop over an ASCII run (most texts are one) is
// inlined rather than a call per character.
template <char32_t (*ascii)(char32_t)>
std::string MapCase(std::string_view s, char32_t (*map)(char32_t)) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t run = utf8::AsciiPrefix(s.substr(pos));
    const std::size_t at = out.size();
    out.resize(at + run);
    for (std::size_t i = 0; i < run; ++i) {
      out[at + i] = static_cast<char>(ascii(static_cast<unsigned char>(s[pos + i])));
    }
    pos += run;
    if (pos == s.size()) break;
    const utf8::Char c = utf8::DecodeAt(s, pos);
    if (c.valid) {
      utf8::Append(out, map(c.code));
    } else {
      out.push_back(s[pos]);  // an invalid byte is kept as it is
    }
    pos += c.size;
  }
  return out;
}

}  // namespace

std::int64_t Len(std::string_view s) { return static_cast<std::int64_t>(utf8::Count(s)); }

std::string Mid(std::string_view s, std::int64_t start) {
  if (start < 1) Raise(err::kInvalidCall);
  return std::string(s.substr(utf8::Offset(s, static_cast<std::size_t>(start - 1))));
}

std::string Mid(std::string_view s, std::int64_t start, std::int64_t length) {
  if (start < 1) Raise(err::kInvalidCall);
  RequireNonNegative(length);
  const std::size_t begin = utf8::Offset(s, static_cast<std::size_t>(start - 1));
  const std::string_view rest = s.substr(begin);
  return std::string(rest.substr(0, utf8::Offset(rest, static_cast<std::size_t>(length))));
}

std::string Left(std::string_view s, std::int64_t n) {
  RequireNonNegative(n);
  return std::string(s.substr(0, utf8::Offset(s, static_cast<std::size_t>(n))));
}

std::string Right(std::string_view s, std::int64_t n) {
  RequireNonNegative(n);
  const std::size_t count = utf8::Count(s);
  if (static_cast<std::uint64_t>(n) >= count) return std::string(s);
  return std::string(s.substr(utf8::Offset(s, count - static_cast<std::size_t>(n))));
}

std::int64_t InStr(std::string_view s, std::string_view find, bool textCompare) {
  return InStr(1, s, find, textCompare);
}

std::int64_t InStr(std::int64_t start, std::string_view s, std::string_view find,
                   bool textCompare) {
  if (start < 1) Raise(err::kInvalidCall);
  const std::size_t from = static_cast<std::size_t>(start - 1);
  if (utf8::Offset(s, from) == s.size()) return 0;  // start lies beyond the end
  if (find.empty()) return start;
  Finder finder(s, find, textCompare);
  const std::optional<Span> m = finder.Next(from);
  return m ? static_cast<std::int64_t>(m->begin_chr) + 1 : 0;
}

std::int64_t InStrRev(std::string_view s, std::string_view find, std::int64_t start,
                      bool textCompare) {
  if (start == 0 || start < -1) Raise(err::kInvalidCall);
  if (s.empty()) return 0;
  const std::int64_t length = Len(s);
  if (start == -1) start = length;
  if (start > length) return 0;
  if (find.empty()) return start;
  const std::size_t limit = static_cast<std::size_t>(start);  // the match must end by here

  Finder finder(s, find, textCompare);
  if (finder.folded()) {
    const std::size_t n = finder.find_keys().size();
    if (n > limit) return 0;
    const std::size_t idx = std::u32string_view(finder.keys()).rfind(finder.find_keys(), limit - n);
    return idx == std::u32string_view::npos ? 0 : static_cast<std::int64_t>(idx) + 1;
  }
  if (utf8::IsValid(finder.hay()) && utf8::IsValid(finder.needle())) {
    // In well-formed text every byte match lies on character boundaries.
    const std::string_view head = finder.hay().substr(0, utf8::Offset(finder.hay(), limit));
    const std::size_t m = head.rfind(finder.needle());
    return m == std::string_view::npos ? 0 : Len(head.substr(0, m)) + 1;
  }
  // Text with invalid bytes: take the last match going forward.
  std::int64_t last = 0;
  for (std::optional<Span> m = finder.Next(0); m && m->end_chr <= limit;
       m = finder.Next(m->begin_chr + 1)) {
    last = static_cast<std::int64_t>(m->begin_chr) + 1;
  }
  return last;
}

std::string Replace(std::string_view s, std::string_view find, std::string_view with,
                    std::int64_t start, std::int64_t count, bool textCompare) {
  if (start < 1 || count < -1) Raise(err::kInvalidCall);
  if (find.empty()) return std::string(s);
  if (start == 1 && !textCompare && utf8::IsAscii(find)) {
    // An ASCII byte is never part of a longer sequence, so every byte match of an ASCII text
    // begins and ends on character boundaries: no character counting is needed.
    std::string out;
    out.reserve(s.size());
    std::size_t copied = 0;
    for (std::size_t m; count != 0 && (m = s.find(find, copied)) != std::string_view::npos;) {
      out.append(s.substr(copied, m - copied));
      out.append(with);
      copied = m + find.size();
      if (count > 0) --count;
    }
    out.append(s.substr(copied));
    return out;
  }
  Finder finder(s, find, textCompare);
  std::size_t from = static_cast<std::size_t>(start - 1);
  std::size_t copied = finder.ByteOf(from);
  std::string out;
  out.reserve(s.size() - copied);
  while (count != 0) {
    const std::optional<Span> m = finder.Next(from);
    if (!m) break;
    out.append(s.substr(copied, m->begin_byte - copied));
    out.append(with);
    copied = m->end_byte;
    from = m->end_chr;
    if (count > 0) --count;
  }
  out.append(s.substr(copied));
  return out;
}

std::vector<std::string> Split(std::string_view s, std::string_view delimiter, std::int64_t limit,
                               bool textCompare) {
  if (limit < -1) Raise(err::kInvalidCall);
  std::vector<std::string> parts;
  if (s.empty() || limit == 0) return parts;
  if (delimiter.empty() || limit == 1) {
    parts.emplace_back(s);
    return parts;
  }
  if (!textCompare && utf8::IsAscii(delimiter)) {
    // As in Replace: byte matches of an ASCII text are character matches.
    std::size_t copied = 0;
    for (std::size_t m; (limit < 0 || static_cast<std::int64_t>(parts.size()) + 1 < limit) &&
                        (m = s.find(delimiter, copied)) != std::string_view::npos;) {
      parts.emplace_back(s.substr(copied, m - copied));
      copied = m + delimiter.size();
    }
    parts.emplace_back(s.substr(copied));
    return parts;
  }
  Finder finder(s, delimiter, textCompare);
  std::size_t copied = 0;
  std::size_t from = 0;
  while (limit < 0 || static_cast<std::int64_t>(parts.size()) + 1 < limit) {
    const std::optional<Span> m = finder.Next(from);
    if (!m) break;
    parts.emplace_back(s.substr(copied, m->begin_byte - copied));
    copied = m->end_byte;
    from = m->end_chr;
  }
  parts.emplace_back(s.substr(copied));
  return parts;
}

std::string Join(std::span<const std::string> parts, std::string_view delimiter) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.append(delimiter);
    out.append(parts[i]);
  }
  return out;
}

std::string LCase(std::string_view s) { return MapCase<AsciiLower>(s, ToLower); }
std::string UCase(std::string_view s) { return MapCase<AsciiUpper>(s, ToUpper); }

std::string LTrim(std::string_view s) {
  const std::size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

std::string RTrim(std::string_view s) {
  const std::size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

std::string Trim(std::string_view s) {
  const std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return std::string();
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

int StrComp(std::string_view a, std::string_view b, bool textCompare) {
  if (!textCompare) {
    const int c = a.compare(b);  // byte order of UTF-8 is code-point order
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const unsigned char xa = static_cast<unsigned char>(a[i]), xb = static_cast<unsigned char>(b[j]);
    if (xa < 0x80 && xb < 0x80) {  // FoldKey of ASCII, without decoding (names are mostly ASCII)
      const char32_t ka = AsciiLower(xa), kb = AsciiLower(xb);
      if (ka != kb) return ka < kb ? -1 : 1;
      ++i;
      ++j;
      continue;
    }
    const utf8::Char ca = utf8::DecodeAt(a, i);
    const utf8::Char cb = utf8::DecodeAt(b, j);
    const char32_t ka = FoldKey(ca, a[i]);
    const char32_t kb = FoldKey(cb, b[j]);
    if (ka != kb) return ka < kb ? -1 : 1;
    i += ca.size;
    j += cb.size;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

std::string Space(std::int64_t n) {
  RequireNonNegative(n);
  return std::string(static_cast<std::size_t>(n), ' ');
}

std::string String(std::int64_t n, char32_t ch) { return String(n, utf8::Encode(ch)); }

std::string String(std::int64_t n, std::string_view ch) {
  RequireNonNegative(n);
  if (ch.empty()) Raise(err::kInvalidCall);
  const std::string_view first = ch.substr(0, utf8::CharSize(ch, 0));
  std::string out;
  out.reserve(first.size() * static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) out.append(first);
  return out;
}

std::string StrReverse(std::string_view s) {
  std::string out(s.size(), '\0');
  std::size_t end = s.size();
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t n = utf8::CharSize(s, pos);
    end -= n;
    s.copy(out.data() + end, n, pos);
    pos += n;
  }
  return out;
}

std::int64_t AscW(std::string_view s) {
  if (s.empty()) Raise(err::kInvalidCall);
  return utf8::DecodeAt(s, 0).code;
}

std::string ChrW(std::int64_t code) {
  if (code < 0 && code >= -32768) code += 65536;
  if (code < 0 || code > utf8::kMaxCodePoint) Raise(err::kInvalidCall);
  return utf8::Encode(static_cast<char32_t>(code));
}

}  // namespace vrel
