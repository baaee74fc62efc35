// What an Access (Jet) file holds, as the import reads it: tables with their columns and indexes,
// and row values. Free of libmdb types, so that the schema mapping and its tests need no .mdb file.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace vrel {

// The column types of the Jet file format.
enum class JetType {
  Boolean,        // Yes/No
  Byte,
  Integer,        // 16 bits
  LongInteger,    // 32 bits; AutoNumber columns too
  Currency,
  Single,
  Double,
  DateTime,
  Binary,         // fixed or variable binary of up to 255 bytes
  Text,           // up to 255 characters
  OleObject,
  Memo,
  ReplicationId,  // a GUID
  Decimal,
  Complex,        // attachments and multi-valued fields of ACE files
  Unknown,
};

struct JetColumn {
  std::string name;
  JetType type = JetType::Unknown;
  int type_code = 0;           // the file's own code, for messages about types not carried over
  int size = 0;                // Text: bytes (two per character); Binary: bytes
  int precision = 0, scale = 0;  // Decimal
  bool auto_number = false;
  std::string default_value;   // the Jet expression of the column's DefaultValue property, or ""
};

struct JetIndexKey {
  size_t column = 0;  // position in JetTable::columns
  bool descending = false;
};

struct JetIndex {
  std::string name;
  std::vector<JetIndexKey> keys;
  bool primary = false;
  bool unique = false;
};

struct JetTable {
  std::string name;
  std::vector<JetColumn> columns;
  std::vector<JetIndex> indexes;  // the primary key among them; relationship indexes left out
  uint64_t recorded_rows = 0;     // the row count the table definition records
};

// A value of one column in one row.
struct JetNull {};
struct JetText {
  std::string utf8;
};
struct JetBytes {
  std::string bytes;
};
struct JetDate {
  double serial;  // days since 1899-12-30, as the file stores them
};
struct JetCurrency {
  double amount;
};
using JetValue = std::variant<JetNull, bool, int64_t, double, JetText, JetBytes, JetDate, JetCurrency>;

}  // namespace vrel
