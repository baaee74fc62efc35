// Import of an Access database file into a new SQLite file that an "access" address can open:
// every user table with its columns, rows, primary key and indexes (see stand_in_schema.h for the
// types), written in one transaction. The output appears only when the import succeeds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vrel/migration/import_error.h"

namespace vrel {

struct ImportedTable {
  std::string name;
  uint64_t rows = 0;
};

struct ImportSummary {
  std::vector<ImportedTable> tables;
  std::vector<std::string> omitted;  // what was not carried over, each naming the object and the reason
  std::vector<std::string> notes;    // what was carried over in another form
};

struct ImportOptions {
  bool replace = false;  // replace an existing output file (only once the import has succeeded)
  // Called after each table is written.
  std::function<void(const ImportedTable&)> progress;
};

// Throws ImportError (OutputExistsError for an existing output without `replace`); then nothing
// was written.
ImportSummary ImportMdb(const std::string& source, const std::string& target, const ImportOptions& options);

}  // namespace vrel
