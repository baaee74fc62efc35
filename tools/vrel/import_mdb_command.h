// vrel import-mdb SITE.mdb OUT.db: converts an Access database into the SQLite file that an
// "access" address opens.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vrel::tool {

inline constexpr std::string_view kImportMdbUsage =
    "usage: vrel import-mdb [--force] SITE.mdb OUT.db\n"
    "\n"
    "  Copies every table of the Access database SITE.mdb (.mdb or .accdb) into the new SQLite file\n"
    "  OUT.db, with its rows, primary key and indexes, in one transaction; a failed import writes\n"
    "  nothing. Prints a line per table, then what could not be carried over and why.\n"
    "\n"
    "  --force   replace OUT.db when it exists (only once the import has succeeded)\n";

// Exit status 0 on success, 1 on failure (reported on err), 2 on bad arguments.
int ImportMdbCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vrel::tool
