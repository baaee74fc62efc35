#include "vrel/base/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

#include "vrel/base/error.h"
#include "vrel/base/regex_cache.h"
#include "vrel/base/utf8.h"

// The dialect is translated into PCRE2 syntax before compiling, so that PCRE2 never sees an escape or
// construct whose meaning differs from the classic engine. The translation is a pure function of the
// pattern text; the PCRE2 options below do the rest.
//
// Options: PCRE2_UTF, PCRE2_DOLLAR_ENDONLY ("$" only at the very end, not before a final line feed),
// PCRE2_ALT_BSUX, PCRE2_MATCH_UNSET_BACKREF (a reference to a group that took no part matches the empty
// text), PCRE2_NEVER_UCP (\d \w \s \b stay ASCII), PCRE2_CASELESS for IgnoreCase (folding is
// Unicode-aware, backreferences included); newline LF so that "." excludes only the line feed; no
// MULTILINE, no DOTALL; extra option BAD_ESCAPE_IS_LITERAL.
//
// Escapes, outside a class / inside a class:
//   \d \D \w \W \s \S   the same
//   \b \B               word boundary and its negation / inside: \b is backspace U+0008, \B is "B"
//   \n \r \t \f         the same
//   \v                  vertical tab U+000B (PCRE2's \v would be any vertical space)
//   \xHH                the character HH; "\x" without two hex digits is "x"
//   \uHHHH              the UTF-16 code unit HHHH; "\u" without four hex digits is "u". A surrogate pair
//                       written as two escapes is the one character it encodes. A lone surrogate can
//                       never occur in UTF-8 text: outside a class it matches nothing, inside a class it
//                       is dropped and ranges are clipped around the surrogate block
//   \cX                 the control character X mod 32 for an ASCII letter X; otherwise "\c" is "c"
//   \0, \0o, \0oo       octal character code (at most \377)
//   \N, \NM (digits)    a backreference when at least that many groups were opened before it, two
//                       digits tried before one ("\12" after one group is \1 then "2"); otherwise an
//                       octal character code when the digits are octal; otherwise "\8" is "8", "\9" "9".
//                       Inside a class only the octal reading applies.
//   anything else       the character itself. This covers the PCRE2 escapes that the dialect lacks:
//                       \A \z \Z \G \K \R \X \C \N \h \H \V \Q \E \e \a \o \g \k \p \P ...
//
// Syntax:
//   ( (?: (?= (?!       as written; "(" alone opens a capturing group
//   (?<= (?<! (?>       lookbehind and atomic groups are not in the dialect; accepted as extensions
//                       since no valid pattern of the dialect contains them
//   other (?..          syntax error, as in the classic engine: named groups and inline options would
//                       renumber groups or change the matching rules
//   (*                  syntax error (PCRE2 would read a verb such as (*UCP) or (*CR))
//   {n} {n,} {n,m}      counts; every other "{" and every "}" are literal ("a{", "{x}", "a{,3}")
//   ]                   literal outside a class
//   [...] [^...]        "[" inside is literal (no POSIX [:alpha:]), the first unescaped "]" ends the
//                       class, "|" is literal, "[]" matches nothing and "[^]" any character. A hyphen
//                       beside a class escape ("[\w-.]", "[.-\w]") is literal; PCRE2 rejects those
//   *+ ++ ?+ {n}+       possessive quantifiers: not in the dialect, accepted as an extension
//
// Every literal is re-emitted in a form PCRE2 reads only one way: ASCII punctuation with a backslash,
// control characters as \xHH, other characters as their UTF-8 bytes (ALT_BSUX has no \x{...}).

namespace vrel {
namespace {

constexpr uint32_t kBaseOptions = PCRE2_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_BSUX |
                                  PCRE2_MATCH_UNSET_BACKREF | PCRE2_NEVER_UCP;

// Backtracking limits. The match limit counts steps per start position (PCRE2 restarts it at each).
// 50 million stops an exponential pattern after about 0.2 s with JIT and 1.5 s in the interpreter,
// while a lazy scan such as "<script([\s\S]*?)</script>" still crosses tens of megabytes. The heap
// limit bounds one interpreted match's backtracking frames (a group repeated over a million or so
// characters fits). JIT code runs on its own stack; when that overflows, the match is retried in the
// interpreter. Hitting a limit raises kRegexOutOfStack rather than reporting "no match".
constexpr uint32_t kMatchLimit = 50'000'000;
constexpr uint32_t kHeapLimitKiB = 512 * 1024;
constexpr PCRE2_SIZE kJitStackStart = 32 * 1024;
constexpr PCRE2_SIZE kJitStackMax = 16 * 1024 * 1024;

// A class that matches nothing and one that matches everything; both may carry a quantifier.
constexpr const char* kNothing = "[^\\s\\S]";
constexpr const char* kAnything = "[\\s\\S]";

std::atomic<bool> g_use_jit{true};

// ---- UTF-8 -------------------------------------------------------------------------------------

// Length of the well-formed UTF-8 sequence at s[i], or 0 when none starts there. The rules are those
// of PCRE2's own check (no overlongs, no surrogates, nothing above U+10FFFF), so a subject that
// passes may be matched with PCRE2_NO_UTF_CHECK.
std::size_t SequenceAt(std::string_view s, std::size_t i) {
  utf8::Char c = utf8::DecodeAt(s, i);
  return c.valid ? c.size : 0;
}

// Characters in s[from, to). In text with invalid UTF-8 each byte that starts no valid sequence
// counts as one character, as it would once repaired to U+FFFD.
int CountChars(std::string_view s, std::size_t from, std::size_t to, bool valid) {
  int count = 0;
  if (valid) {
    for (std::size_t i = from; i < to; ++i)
      if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++count;
    return count;
  }
  for (std::size_t i = from; i < to; ++count) {
    std::size_t len = SequenceAt(s, i);
    i += len == 0 ? 1 : len;
  }
  return count;
}

// Bytes of the character at s[i] (i < s.size()); see CountChars for invalid text.
std::size_t CharBytes(std::string_view s, std::size_t i, bool valid) {
  if (!valid) {
    std::size_t len = SequenceAt(s, i);
    return len == 0 ? 1 : len;
  }
  unsigned char c = static_cast<unsigned char>(s[i]);
  return c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
}

// ---- Translation -------------------------------------------------------------------------------

bool IsSurrogate(uint32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// A literal character in a form PCRE2 reads only one way, inside or outside a class.
void AppendLiteral(std::string& out, uint32_t cp) {
  static const char kHex[] = "0123456789abcdef";
  if (cp >= 0x80) {
    utf8::Append(out, cp);
  } else if (IsAsciiLetter(static_cast<char>(cp)) || IsDigit(static_cast<char>(cp))) {
    out += static_cast<char>(cp);
  } else if (cp > 0x20 && cp < 0x7F) {
    out += '\\';
    out += static_cast<char>(cp);
  } else {
    out += "\\x";
    out += kHex[cp >> 4];
    out += kHex[cp & 0xF];
  }
}

[[noreturn]] void SyntaxError(const char* message) { Raise(err::kSyntax, message); }

class Translator {
 public:
  explicit Translator(std::string_view pattern) : s_(pattern) {}

  std::string Run() {
    out_.reserve(s_.size() + s_.size() / 4 + 8);
    while (i_ < s_.size()) {
      char c = s_[i_];
      switch (c) {
        case '\\': ++i_; Escape(); break;
        case '[': ++i_; Class(); break;
        case '(': Group(); break;
        case '{':
          if (!Count()) { out_ += "\\{"; ++i_; }
          break;
        case '}': out_ += "\\}"; ++i_; break;
        case ']': out_ += "\\]"; ++i_; break;
        default: out_ += c; ++i_; break;  // metacharacters shared with PCRE2, ASCII, UTF-8 bytes
      }
    }
    return std::move(out_);
  }

 private:
  // An item of a class: a character (possibly a lone surrogate) or a class escape such as \d.
  struct ClassItem {
    bool is_escape = false;
    uint32_t cp = 0;
    char escape = 0;
  };

  bool AtEnd() const { return i_ >= s_.size(); }
  char Peek(std::size_t ahead = 0) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }

  // "{n}", "{n,}" or "{n,m}" at i_: copied as a count. PCRE2 itself reports a count out of order,
  // too large, or without anything to repeat.
  bool Count() {
    std::size_t j = i_ + 1;
    std::size_t digits = j;
    while (j < s_.size() && IsDigit(s_[j])) ++j;
    if (j == digits) return false;
    if (j < s_.size() && s_[j] == ',') {
      ++j;
      while (j < s_.size() && IsDigit(s_[j])) ++j;
    }
    if (j >= s_.size() || s_[j] != '}') return false;
    out_.append(s_.substr(i_, j + 1 - i_));
    i_ = j + 1;
    return true;
  }

  void Group() {
    if (Peek(1) == '*') SyntaxError("quantifier does not follow a repeatable item");
    if (Peek(1) != '?') {
      ++groups_;
      out_ += '(';
      ++i_;
      return;
    }
    char kind = Peek(2);
    if (kind == ':' || kind == '=' || kind == '!' || kind == '>') {
      out_.append(s_.substr(i_, 3));
      i_ += 3;
    } else if (kind == '<' && (Peek(3) == '=' || Peek(3) == '!')) {
      out_.append(s_.substr(i_, 4));
      i_ += 4;
    } else {
      SyntaxError("unrecognized character after (?");
    }
  }

  // "\u" has been read. Returns the character of four hex digits, combining a surrogate pair written
  // as two escapes; nullopt when no four hex digits follow (the escape is then the letter "u").
  std::optional<uint32_t> Unicode() {
    auto hex4 = [&](std::size_t at) -> int {
      if (at + 4 > s_.size()) return -1;
      int v = 0;
      for (std::size_t k = at; k < at + 4; ++k) {
        int d = HexDigit(s_[k]);
        if (d < 0) return -1;
        v = v * 16 + d;
      }
      return v;
    };
    int unit = hex4(i_);
    if (unit < 0) return std::nullopt;
    i_ += 4;
    if (unit >= 0xD800 && unit <= 0xDBFF && Peek() == '\\' && Peek(1) == 'u') {
      int low = hex4(i_ + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        i_ += 6;
        return 0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) +
               (static_cast<uint32_t>(low) - 0xDC00);
      }
    }
    return static_cast<uint32_t>(unit);
  }

  // "\x" has been read: two hex digits, or the letter "x".
  uint32_t Hex() {
    int hi = HexDigit(Peek()), lo = HexDigit(Peek(1));
    if (hi < 0 || lo < 0) return 'x';
    i_ += 2;
    return static_cast<uint32_t>(hi * 16 + lo);
  }

  // "\c" has been read: a control character for a letter, or the letter "c".
  uint32_t Control() {
    if (!IsAsciiLetter(Peek())) return 'c';
    return static_cast<uint32_t>(s_[i_++]) % 32;
  }

  // An octal digit is at i_: up to three digits while the value stays within \377.
  uint32_t Octal() {
    uint32_t v = static_cast<uint32_t>(s_[i_++] - '0');
    for (int k = 0; k < 2 && IsOctal(Peek()) && v * 8 + static_cast<uint32_t>(Peek() - '0') <= 0377; ++k)
      v = v * 8 + static_cast<uint32_t>(s_[i_++] - '0');
    return v;
  }

  void Literal(uint32_t cp) {
    if (IsSurrogate(cp))
      out_ += kNothing;
    else
      AppendLiteral(out_, cp);
  }

  // Outside a class; the backslash has been read.
  void Escape() {
    if (AtEnd()) SyntaxError("\\ at end of pattern");
    char c = s_[i_];
    switch (c) {
      case 'd': case 'D': case 'w': case 'W': case 's': case 'S':
      case 'b': case 'B': case 'n': case 'r': case 't': case 'f':
        out_ += '\\';
        out_ += c;
        ++i_;
        return;
      case 'v': ++i_; Literal(0x0B); return;
      case 'x': ++i_; Literal(Hex()); return;
      case 'c': ++i_; Literal(Control()); return;
      case 'u': {
        ++i_;
        std::optional<uint32_t> cp = Unicode();
        Literal(cp ? *cp : 'u');
        return;
      }
      default: break;
    }
    if (IsDigit(c)) {
      Number();
      return;
    }
    Literal(utf8::Next(s_, i_));
  }

  // A digit follows the backslash, outside a class.
  void Number() {
    int d1 = s_[i_] - '0';
    if (d1 != 0) {
      int reference = 0;
      if (IsDigit(Peek(1)) && d1 * 10 + (Peek(1) - '0') <= groups_) {
        reference = d1 * 10 + (Peek(1) - '0');
        i_ += 2;
      } else if (d1 <= groups_) {
        reference = d1;
        i_ += 1;
      }
      if (reference != 0) {
        // \g{n} cannot run into a literal digit that follows. The group around it is for PCRE2
        // 10.42's JIT, which fails a quantified reference to an unset group ("(?:(x)|y)\1+z" on
        // "yz") that the interpreter, like the classic engine, matches as empty.
        out_ += "(?:\\g{" + std::to_string(reference) + "})";
        return;
      }
      if (d1 >= 8) {
        ++i_;
        Literal(static_cast<uint32_t>('0' + d1));
        return;
      }
    }
    Literal(Octal());
  }

  ClassItem ClassAtom() {
    ClassItem item;
    if (s_[i_] != '\\') {
      item.cp = utf8::Next(s_, i_);
      return item;
    }
    ++i_;
    if (AtEnd()) SyntaxError("\\ at end of pattern");
    char c = s_[i_];
    switch (c) {
      case 'd': case 'D': case 'w': case 'W': case 's': case 'S':
        item.is_escape = true;
        item.escape = c;
        ++i_;
        return item;
      case 'b': item.cp = 0x08; ++i_; return item;
      case 'n': item.cp = 0x0A; ++i_; return item;
      case 'r': item.cp = 0x0D; ++i_; return item;
      case 't': item.cp = 0x09; ++i_; return item;
      case 'f': item.cp = 0x0C; ++i_; return item;
      case 'v': item.cp = 0x0B; ++i_; return item;
      case 'x': ++i_; item.cp = Hex(); return item;
      case 'c': ++i_; item.cp = Control(); return item;
      case 'u': {
        ++i_;
        std::optional<uint32_t> cp = Unicode();
        item.cp = cp ? *cp : 'u';
        return item;
      }
      default: break;
    }
    item.cp = IsOctal(c) ? Octal() : utf8::Next(s_, i_);
    return item;
  }

  void AppendItem(std::string& body, const ClassItem& item) {
    if (item.is_escape) {
      body += '\\';
      body += item.escape;
    } else if (!IsSurrogate(item.cp)) {
      AppendLiteral(body, item.cp);
    }
  }

  // Appends lo-hi without the surrogate block, which UTF-8 text cannot contain.
  static void AppendRange(std::string& body, uint32_t lo, uint32_t hi) {
    auto piece = [&](uint32_t a, uint32_t b) {
      AppendLiteral(body, a);
      if (b != a) {
        body += '-';
        AppendLiteral(body, b);
      }
    };
    if (lo < 0xD800) piece(lo, hi < 0xD800 ? hi : 0xD7FF);
    if (hi > 0xDFFF) piece(lo > 0xDFFF ? lo : 0xE000, hi);
  }

  // The "[" has been read.
  void Class() {
    bool negated = Peek() == '^';
    if (negated) ++i_;
    std::string body;
    for (;;) {
      if (AtEnd()) SyntaxError("missing terminating ] for character class");
      if (s_[i_] == ']') {
        ++i_;
        break;
      }
      ClassItem first = ClassAtom();
      if (Peek() == '-' && i_ + 1 < s_.size() && s_[i_ + 1] != ']') {
        ++i_;
        ClassItem last = ClassAtom();
        if (first.is_escape || last.is_escape) {
          AppendItem(body, first);
          body += "\\-";
          AppendItem(body, last);
        } else {
          if (first.cp > last.cp) SyntaxError("range out of order in character class");
          AppendRange(body, first.cp, last.cp);
        }
      } else {
        AppendItem(body, first);
      }
    }
    if (body.empty()) {
      out_ += negated ? kAnything : kNothing;
      return;
    }
    out_ += negated ? "[^" : "[";
    out_ += body;
    out_ += ']';
  }

  std::string_view s_;
  std::size_t i_ = 0;
  std::string out_;
  int groups_ = 0;  // capturing groups opened so far
};

std::string Translate(std::string_view pattern) {
  if (!utf8::IsValid(pattern)) SyntaxError("invalid UTF-8 in pattern");
  return Translator(pattern).Run();
}

// ---- Matching ----------------------------------------------------------------------------------

// What a thread needs to run matches: contexts and match data are not thread-safe, compiled
// patterns are.
class MatchScratch {
 public:
  MatchScratch() {
    context_ = pcre2_match_context_create(nullptr);
    if (context_ == nullptr) throw std::bad_alloc();
    pcre2_set_match_limit(context_, kMatchLimit);
    pcre2_set_heap_limit(context_, kHeapLimitKiB);
    uint32_t jit = 0;
    if (pcre2_config(PCRE2_CONFIG_JIT, &jit) >= 0 && jit != 0) {
      jit_stack_ = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
      if (jit_stack_ != nullptr) pcre2_jit_stack_assign(context_, nullptr, jit_stack_);
    }
  }
  ~MatchScratch() {
    pcre2_match_data_free(data_);
    pcre2_jit_stack_free(jit_stack_);
    pcre2_match_context_free(context_);
  }
  MatchScratch(const MatchScratch&) = delete;
  MatchScratch& operator=(const MatchScratch&) = delete;

  pcre2_match_context* context() { return context_; }

  // Match data with room for the whole match and `groups` groups.
  pcre2_match_data* DataFor(uint32_t groups) {
    if (data_ == nullptr || pairs_ < groups + 1) {
      uint32_t pairs = groups + 1 < 16 ? 16 : groups + 1;
      pcre2_match_data* data = pcre2_match_data_create(pairs, nullptr);
      if (data == nullptr) throw std::bad_alloc();
      pcre2_match_data_free(data_);
      data_ = data;
      pairs_ = pairs;
    }
    return data_;
  }

 private:
  pcre2_match_context* context_ = nullptr;
  pcre2_jit_stack* jit_stack_ = nullptr;
  pcre2_match_data* data_ = nullptr;
  uint32_t pairs_ = 0;
};

MatchScratch& Scratch() {
  thread_local MatchScratch scratch;
  return scratch;
}

// One search through a subject, from a byte offset on.
class Searcher {
 public:
  Searcher(const CompiledRegex& re, std::string_view subject, bool valid)
      : re_(re),
        subject_(subject),
        valid_(valid),
        scratch_(Scratch()),
        data_(scratch_.DataFor(re.capture_count)) {}

  // Finds the first match at or after `start`; false when there is none.
  bool Find(std::size_t start) {
    // The subject was checked once by the caller, or the pattern was compiled for invalid UTF-8.
    uint32_t options = PCRE2_NO_UTF_CHECK;
    // Text with invalid UTF-8 always runs in the interpreter: next to invalid bytes PCRE2 10.42's
    // JIT and interpreter disagree (lookbehind, empty matches), and results must not depend on JIT.
    if (!re_.jit || !valid_ || !g_use_jit.load(std::memory_order_relaxed)) options |= PCRE2_NO_JIT;
    int rc = Run(start, options);
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT) rc = Run(start, options | PCRE2_NO_JIT);
    // After an invalid sequence at the very end the interpreter never tries the end position itself,
    // so an empty match there, as of "$", would be missed.
    if (rc == PCRE2_ERROR_NOMATCH && !valid_ && start < subject_.size())
      rc = Run(subject_.size(), options);
    if (rc >= 0) {
      rc_ = rc == 0 ? static_cast<int>(re_.capture_count) + 1 : rc;
      ovector_ = pcre2_get_ovector_pointer(data_);
      return true;
    }
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
        rc == PCRE2_ERROR_JIT_STACKLIMIT || rc == PCRE2_ERROR_NOMEMORY)
      Raise(kRegexOutOfStack, "Out of stack space: the regular expression backtracks too much");
    PCRE2_UCHAR buffer[256];
    if (pcre2_get_error_message(rc, buffer, sizeof buffer) < 0) Raise(err::kInvalidCall);
    Raise(err::kInvalidCall, reinterpret_cast<const char*>(buffer));
  }

  std::size_t Start() const { return ovector_[0]; }
  std::size_t End() const { return ovector_[1]; }

  // Group g (1..capture_count); nullopt when it took no part.
  std::optional<std::string_view> Group(uint32_t g) const {
    if (static_cast<int>(g) >= rc_ || ovector_[2 * g] == PCRE2_UNSET) return std::nullopt;
    return subject_.substr(ovector_[2 * g], ovector_[2 * g + 1] - ovector_[2 * g]);
  }

 private:
  int Run(std::size_t start, uint32_t options) {
    return pcre2_match(re_.code, reinterpret_cast<PCRE2_SPTR>(subject_.data()), subject_.size(), start,
                       options, data_, scratch_.context());
  }

  const CompiledRegex& re_;
  std::string_view subject_;
  bool valid_;  // the subject is valid UTF-8
  MatchScratch& scratch_;
  pcre2_match_data* data_;
  PCRE2_SIZE* ovector_ = nullptr;
  int rc_ = 0;
};

// Where the search after a match [start, end) resumes: at its end, or one character further after
// an empty match, so that no match overlaps another and the loop always advances.
std::optional<std::size_t> NextStart(std::string_view subject, std::size_t start, std::size_t end,
                                     bool valid) {
  if (end > start) return end;
  if (end >= subject.size()) return std::nullopt;
  return end + CharBytes(subject, end, valid);
}

// A replacement text split once into literal runs and group references.
struct Template {
  struct Piece {
    std::string_view literal;
    uint32_t group = 0;  // 0: the piece is literal
  };
  std::vector<Piece> pieces;

  Template(std::string_view text, uint32_t capture_count) {
    std::size_t run = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      // Only "$1".."$9" naming an existing group are special; "$0", "$&", "$$", "$10" (group 1 and a
      // "0") and "$" before a group the pattern lacks stay as written.
      if (text[i] != '$' || text[i + 1] < '1' || text[i + 1] > '9') continue;
      uint32_t g = static_cast<uint32_t>(text[i + 1] - '0');
      if (g > capture_count) continue;
      if (i > run) pieces.push_back({text.substr(run, i - run), 0});
      pieces.push_back({{}, g});
      run = i + 2;
      ++i;
    }
    if (run < text.size()) pieces.push_back({text.substr(run), 0});
  }

  void AppendTo(std::string& out, const Searcher& search) const {
    for (const Piece& piece : pieces) {
      if (piece.group == 0) {
        out.append(piece.literal);
      } else if (std::optional<std::string_view> text = search.Group(piece.group)) {
        out.append(*text);
      }
    }
  }
};

}  // namespace

RegExp::RegExp() = default;

void RegExp::Pattern(std::string p) {
  if (p == pattern_) return;
  pattern_ = std::move(p);
  compiled_.reset();
  compiled_invalid_.reset();
}

void RegExp::IgnoreCase(bool on) {
  if (on == ignore_case_) return;
  ignore_case_ = on;
  compiled_.reset();
  compiled_invalid_.reset();
}

const CompiledRegex& RegExp::Compiled(bool valid_utf8) {
  std::shared_ptr<const CompiledRegex>& slot = valid_utf8 ? compiled_ : compiled_invalid_;
  if (!slot) {
    uint32_t options = kBaseOptions;
    if (ignore_case_) options |= PCRE2_CASELESS;
    // Invalid sequences in the subject then match nothing and act as barriers no match crosses.
    if (!valid_utf8) options |= PCRE2_MATCH_INVALID_UTF;
    slot = CompiledRegexFor(Translate(pattern_), options);
  }
  return *slot;
}

bool RegExp::Test(std::string_view subject) {
  const bool valid = utf8::IsValid(subject);
  Searcher search(Compiled(valid), subject, valid);
  return search.Find(0);
}

std::vector<RegMatch> RegExp::Execute(std::string_view subject) {
  const bool valid = utf8::IsValid(subject);
  const CompiledRegex& re = Compiled(valid);
  Searcher search(re, subject, valid);
  std::vector<RegMatch> matches;
  std::size_t counted_to = 0;  // byte offset up to which characters are counted
  int chars = 0;               // characters before counted_to
  std::optional<std::size_t> start = 0;
  while (start && search.Find(*start)) {
    RegMatch m;
    m.FirstIndex = chars + CountChars(subject, counted_to, search.Start(), valid);
    m.Length = CountChars(subject, search.Start(), search.End(), valid);
    m.Value.assign(subject.substr(search.Start(), search.End() - search.Start()));
    m.SubMatches.reserve(re.capture_count);
    for (uint32_t g = 1; g <= re.capture_count; ++g) {
      std::optional<std::string_view> text = search.Group(g);
      m.SubMatches.push_back(text ? std::optional<std::string>(std::string(*text)) : std::nullopt);
    }
    counted_to = search.End();
    chars = m.FirstIndex + m.Length;
    matches.push_back(std::move(m));
    if (!global_) break;
    start = NextStart(subject, search.Start(), search.End(), valid);
  }
  return matches;
}

std::string RegExp::Replace(std::string_view subject, std::string_view replacement) {
  const bool valid = utf8::IsValid(subject);
  const CompiledRegex& re = Compiled(valid);
  Searcher search(re, subject, valid);
  const Template tpl(replacement, re.capture_count);
  std::string out;
  out.reserve(subject.size());
  std::size_t copied_to = 0;
  std::optional<std::size_t> start = 0;
  while (start && search.Find(*start)) {
    out.append(subject.substr(copied_to, search.Start() - copied_to));
    tpl.AppendTo(out, search);
    copied_to = search.End();
    if (!global_) break;
    start = NextStart(subject, search.Start(), search.End(), valid);
  }
  out.append(subject.substr(copied_to));
  return out;
}

void SetRegexJit(bool on) { g_use_jit.store(on, std::memory_order_relaxed); }

}  // namespace vrel
