#include "tools/vrel/import_mdb_command.h"

#include "vrel/migration/mdb_import.h"

namespace vrel::tool {
namespace {

std::string Plural(uint64_t n, const std::string& word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

int ImportMdbCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool force = false;
  std::vector<std::string> files;
  for (const std::string& arg : args) {
    if (arg == "--force" || arg == "-f") {
      force = true;
    } else if (arg == "--help" || arg == "-h") {
      out << kImportMdbUsage;
      return 0;
    } else if (!arg.empty() && arg[0] == '-') {
      err << "vrel import-mdb: unknown option '" << arg << "'\n" << kImportMdbUsage;
      return 2;
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) {
    err << kImportMdbUsage;
    return 2;
  }
  const std::string& source = files[0];
  const std::string& target = files[1];

  ImportOptions options;
  options.replace = force;
  options.progress = [&](const ImportedTable& table) {
    out << "  " << table.name << ": " << Plural(table.rows, "row") << "\n" << std::flush;
  };
  try {
    out << "vrel import-mdb: " << source << " -> " << target << "\n";
    ImportSummary summary = ImportMdb(source, target, options);
    uint64_t rows = 0;
    for (const ImportedTable& table : summary.tables) rows += table.rows;
    out << "imported " << Plural(summary.tables.size(), "table") << ", " << Plural(rows, "row") << " into "
        << target << "\n";
    for (const ImportedTable& table : summary.tables) {
      out << "  " << table.name << "\t" << Plural(table.rows, "row") << "\n";
    }
    if (!summary.notes.empty()) {
      out << "carried over in another form:\n";
      for (const std::string& note : summary.notes) out << "  " << note << "\n";
    }
    if (!summary.omitted.empty()) {
      out << "not carried over:\n";
      for (const std::string& what : summary.omitted) out << "  " << what << "\n";
    }
    return 0;
  } catch (const OutputExistsError& e) {
    err << "vrel import-mdb: " << e.what() << " (--force replaces it)\n";
  } catch (const std::exception& e) {
    err << "vrel import-mdb: " << e.what() << "\n";
  }
  return 1;
}

}  // namespace vrel::tool
