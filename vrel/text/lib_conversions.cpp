// Lib members for text conversions: LetterFilter, Japan and Pinyin.
#include <memory>

#include "vrel/base/ansi.h"
#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/base/utf8.h"
#include "vrel/data/db/connection.h"
#include "vrel/data/db/recordset.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/lib.h"
#include "vrel/frame/settings.h"
#include "vrel/text/text_conversions.h"

namespace vrel {
namespace {

// The syllable of one character, or "" when the database has none or the lookup fails.
std::string SyllableOf(Connection& pinyin, const std::string& c) {
  try {
    std::shared_ptr<Recordset> rs = pinyin.Execute("select top 1 pinyin from pinyin where content like '%" + c + "%';");
    std::string syllable;
    bool found = rs && rs->State() == 1 && !rs->Bof() && !rs->Eof();
    if (found) syllable = rs->Item(size_t{0}).Text();
    if (rs && rs->State() == 1) rs->Close();
    // A character without a row gives a space, which Pinyin turns into an underscore between its
    // neighbours; a failed query gives nothing, so they join.
    return found ? syllable : " ";
  } catch (const ScriptError&) {
    return "";
  }
}

}  // namespace

Variant Lib::LetterFilter(const Variant& str) { return FullWidthToAscii(str.ToString()); }

// Converts only under the access dialect; Null, an array, an object or a text whose conversion
// raises a script error comes back unchanged.
Variant Lib::Japan(const Variant& str) {
  if (ThreadSettings().Dialect != "access") return str;
  if (str.IsNull() || str.IsArray() || str.IsObject()) return str;
  try {
    return KanaToReferences(str.ToString());
  } catch (const ScriptError&) {
    return str;
  }
}

// Spells text out through the lookup database at the path vData, with one query for each character
// that needs a syllable. The result is lowercase with single underscores for gaps; an empty
// Variant means that the database could not be opened.
Variant Lib::Pinyin(const Variant& vStr, const Variant& vData) {
  std::shared_ptr<Connection> pinyin;
  try {
    pinyin = std::dynamic_pointer_cast<Connection>(HostServer().CreateObject("adodb.connection"));
    if (!pinyin) return Variant();
    pinyin->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + vData.Text());
  } catch (const ScriptError&) {
    return Variant();
  }

  Variant japan = Japan(vStr);
  std::string s = japan.IsNull() ? std::string() : Replace(japan.Text(), "'", "");
  std::string out;
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t start = pos;
    // Next moves pos past one character, so the slice holds all of its UTF-8 bytes.
    utf8::Next(s, pos);
    std::string c = s.substr(start, pos - start);
    if (c == " ") {
      out += ' ';
      continue;
    }
    std::string lower = LCase(c);
    std::size_t at = 0;
    int code = AnsiCode(utf8::Next(lower, at));
    if (code > 1 && code < 128) {
      out += Check(c, "^[A-Za-z0-9]+$") ? c : " ";
    } else {
      // Only single characters outside ASCII reach the statement, so no quote can end its text.
      out += SyllableOf(*pinyin, c);
    }
  }
  // The syllables are already collected, so a failing close does not cost the result.
  try {
    pinyin->Close();
  } catch (const ScriptError&) {
  }

  if (!out.empty()) {
    out = Trim(out);
    if (!out.empty()) {
      // One replacement only shortens a long run, hence the loop: "A - b" collects three spaces,
      // becomes "A___b", then "A__b" and "A_b".
      out = Replace(out, " ", "_");
      while (out.find("__") != std::string::npos) out = Replace(out, "__", "_");
    }
  }
  return Trim(LCase(out));
}

}  // namespace vrel
