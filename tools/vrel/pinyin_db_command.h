// vrel pinyin-db OUT: builds the pinyin database that Lib.Pinyin reads, from the Unihan readings.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vrel::tool {

inline constexpr std::string_view kPinyinDbUsage =
    "usage: vrel pinyin-db [--readings FILE] OUT\n"
    "\n"
    "  Writes the pinyin database (table pinyin: columns pinyin, content) to the new file OUT, from\n"
    "  the kMandarin readings of Unihan_Readings.txt (plain or .bz2).\n"
    "\n"
    "  --readings FILE   default /usr/share/unicode/Unihan_Readings.txt.bz2 (Debian's unicode-data)\n";

inline constexpr std::string_view kDefaultUnihanReadings = "/usr/share/unicode/Unihan_Readings.txt.bz2";

// Exit status 0 on success, 1 on failure (reported on err), 2 on bad arguments.
int PinyinDbCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vrel::tool
