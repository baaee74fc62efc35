// The pinyin database that Pinyin reads: built from the Unihan readings (kMandarin).
//
// The database is a Jet-addressed database file (an SQLite file here) with one table `pinyin` of
// two text columns: `pinyin`, a syllable in lower-case letters without tone marks ("ü" written
// "v", as pinyin input and URL slugs write it), and `content`, every character whose first
// Mandarin reading is that syllable, in code point order. Each character is in exactly one row.
// Characters beyond U+FFFF are left out: Pinyin never looks them up.
#pragma once

#include <istream>
#include <map>
#include <string>
#include <string_view>

namespace vrel {

// Syllable -> characters, from the lines of Unihan_Readings.txt ("U+4E2D<TAB>kMandarin<TAB>zhōng").
// Other fields and comment lines are skipped; a malformed kMandarin line raises std::runtime_error
// naming its line number.
std::map<std::string, std::string> MandarinSyllables(std::istream& readings);

// "zhōng" -> "zhong", "lǜ" -> "lv"; "" when the reading has a character that is not pinyin.
std::string TonelessSyllable(std::string_view reading);

// Creates the database file at `path` (it must not exist yet) and writes one row per syllable.
// Failures raise ScriptError with the database's text.
void WritePinyinDatabase(const std::string& path, const std::map<std::string, std::string>& syllables);

}  // namespace vrel
