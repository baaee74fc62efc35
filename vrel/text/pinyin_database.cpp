#include "vrel/text/pinyin_database.h"

#include <stdexcept>

#include "vrel/base/text.h"
#include "vrel/base/utf8.h"
#include "vrel/data/db/connection.h"
#include "vrel/data/db/db_components.h"

namespace vrel {
namespace {

// The base letter of a pinyin vowel with a tone mark (or of "ü"), 0 for any other character.
char BaseLetter(char32_t c) {
  switch (c) {
    case U'ā': case U'á': case U'ǎ': case U'à': return 'a';
    case U'ē': case U'é': case U'ě': case U'è': return 'e';
    case U'ī': case U'í': case U'ǐ': case U'ì': return 'i';
    case U'ō': case U'ó': case U'ǒ': case U'ò': return 'o';
    case U'ū': case U'ú': case U'ǔ': case U'ù': return 'u';
    case U'ü': case U'ǖ': case U'ǘ': case U'ǚ': case U'ǜ': return 'v';
    case U'ḿ': return 'm';
    case U'ń': case U'ň': case U'ǹ': return 'n';
    default: return 0;
  }
}

std::string Quoted(std::string_view text) { return "'" + Replace(text, "'", "''") + "'"; }

}  // namespace

std::string TonelessSyllable(std::string_view reading) {
  std::string out;
  for (utf8::Char c : utf8::Chars(reading)) {
    if (c.code < 0x80) {
      char ascii = static_cast<char>(c.code);
      if (ascii >= 'A' && ascii <= 'Z') ascii = static_cast<char>(ascii - 'A' + 'a');
      if (ascii < 'a' || ascii > 'z') return "";
      out.push_back(ascii);
    } else if (char base = BaseLetter(c.code)) {
      out.push_back(base);
    } else {
      return "";
    }
  }
  return out;
}

std::map<std::string, std::string> MandarinSyllables(std::istream& readings) {
  std::map<std::string, std::string> syllables;
  std::string line;
  long number = 0;
  while (std::getline(readings, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    size_t tab1 = line.find('\t');
    size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos || line.compare(tab1 + 1, tab2 - tab1 - 1, "kMandarin") != 0) continue;
    auto bad = [&] { return std::runtime_error("Unihan readings, line " + std::to_string(number) + ": " + line); };
    if (line.compare(0, 2, "U+") != 0) throw bad();
    unsigned long code = 0;
    try {
      code = std::stoul(line.substr(2, tab1 - 2), nullptr, 16);
    } catch (const std::exception&) {
      throw bad();
    }
    if (code > 0xFFFF) continue;
    std::string value = line.substr(tab2 + 1);
    if (!value.empty() && value.back() == '\r') value.pop_back();
    // The first reading is the most common one.
    std::string first = value.substr(0, value.find(' '));
    std::string syllable = TonelessSyllable(first);
    if (syllable.empty()) throw bad();
    utf8::Append(syllables[syllable], static_cast<char32_t>(code));
  }
  return syllables;
}

void WritePinyinDatabase(const std::string& path, const std::map<std::string, std::string>& syllables) {
  const std::string connection_string = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path;
  Catalog().Create(connection_string);
  Connection conn;
  conn.Open(connection_string);
  conn.Execute("create table pinyin (pinyin varchar(20), content longtext)");
  for (const auto& [syllable, content] : syllables) {
    conn.Execute("insert into pinyin (pinyin, content) values (" + Quoted(syllable) + ", " + Quoted(content) + ")");
  }
  conn.Close();
}

}  // namespace vrel
