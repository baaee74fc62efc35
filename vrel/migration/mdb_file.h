// An Access database file (Jet 3, Jet 4 or ACE) opened for reading with mdbtools' libmdb: its
// catalog, the definitions of its tables, and their rows with typed values. Text comes back as
// UTF-8, decoded by libmdb from the file's UCS-2 (Jet 4, ACE) or code page (Jet 3).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vrel/migration/import_error.h"
#include "vrel/migration/jet_table.h"

namespace vrel {

// An object of the catalog that is not a user table: a saved query, a linked table, a relationship...
struct MdbCatalogObject {
  std::string name;
  std::string kind;  // "query", "linked table", "relationship", "form", "report", "macro", "module"
};

class MdbTableReader;

class MdbFile {
 public:
  // Throws ImportError when the file is missing, is not an Access database or cannot be read.
  explicit MdbFile(const std::string& path);
  ~MdbFile();
  MdbFile(const MdbFile&) = delete;
  MdbFile& operator=(const MdbFile&) = delete;

  // The user tables, in catalog order; system tables (MSys...) are left out.
  const std::vector<std::string>& TableNames() const { return tables_; }
  const std::vector<MdbCatalogObject>& OtherObjects() const { return others_; }
  // Throws ImportError when the table's definition cannot be read.
  std::unique_ptr<MdbTableReader> OpenTable(const std::string& name);

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
  std::vector<std::string> tables_;
  std::vector<MdbCatalogObject> others_;
};

// The rows of one table, read front to back. Valid while its MdbFile lives.
class MdbTableReader {
 public:
  ~MdbTableReader();
  MdbTableReader(const MdbTableReader&) = delete;
  MdbTableReader& operator=(const MdbTableReader&) = delete;

  const JetTable& definition() const { return definition_; }
  // Fills `row` with one value per column of the definition; false after the last row.
  bool Next(std::vector<JetValue>& row);

 private:
  friend class MdbFile;
  struct Table;
  explicit MdbTableReader(std::unique_ptr<Table> table);

  std::unique_ptr<Table> table_;
  JetTable definition_;
};

}  // namespace vrel
