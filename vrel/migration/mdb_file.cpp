#include "vrel/migration/mdb_file.h"

#include <mdbtools.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace vrel {
namespace {

// Jet and ACE keep their signature at offset 4 of the first page.
void CheckAccessSignature(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    throw ImportError("cannot open '" + path + "': " + std::strerror(errno));
  }
  if (!S_ISREG(info.st_mode)) throw ImportError("'" + path + "' is not a file");
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw ImportError("cannot open '" + path + "': " + std::strerror(errno));
  char head[20] = {};
  size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  std::string_view signature(head + 4, got > 4 ? got - 4 : 0);
  if (!signature.starts_with("Standard Jet DB") && !signature.starts_with("Standard ACE DB")) {
    throw ImportError("'" + path + "' is not an Access database (.mdb or .accdb)");
  }
  // The catalog lives on page 2; a shorter file is a damaged copy, which libmdb would misread.
  if (info.st_size < 3 * 2048) throw ImportError("'" + path + "' is damaged: the file ends before its catalog");
}

JetType TypeOf(int code) {
  switch (code) {
    case MDB_BOOL: return JetType::Boolean;
    case MDB_BYTE: return JetType::Byte;
    case MDB_INT: return JetType::Integer;
    case MDB_LONGINT: return JetType::LongInteger;
    case MDB_MONEY: return JetType::Currency;
    case MDB_FLOAT: return JetType::Single;
    case MDB_DOUBLE: return JetType::Double;
    case MDB_DATETIME: return JetType::DateTime;
    case MDB_BINARY: return JetType::Binary;
    case MDB_TEXT: return JetType::Text;
    case MDB_OLE: return JetType::OleObject;
    case MDB_MEMO: return JetType::Memo;
    case MDB_REPID: return JetType::ReplicationId;
    case MDB_NUMERIC: return JetType::Decimal;
    case MDB_COMPLEX: return JetType::Complex;
    default: return JetType::Unknown;
  }
}

const char* KindOf(int object_type) {
  switch (object_type) {
    case MDB_FORM: return "form";
    case MDB_MACRO: return "macro";
    case MDB_REPORT: return "report";
    case MDB_QUERY: return "query";
    case MDB_LINKED_TABLE: return "linked table";
    case MDB_MODULE: return "module";
    case MDB_RELATIONSHIP: return "relationship";
    default: return nullptr;
  }
}

// Takes a string libmdb allocated with glib.
std::string Adopt(char* text) {
  std::string copy = text ? text : "";
  g_free(text);
  return copy;
}

double ParseNumber(const std::string& text) {
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// A Single as the Double that prints the same: 1.1f is 1.1, not 1.100000023841858.
double SingleAsDouble(float value) {
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, value).ptr;
  double wide = 0;
  std::from_chars(text, end, wide);
  return wide;
}

}  // namespace

struct MdbFile::Handle {
  MdbHandle* mdb = nullptr;
  ~Handle() {
    if (mdb) mdb_close(mdb);
  }
};

struct MdbTableReader::Table {
  MdbHandle* mdb = nullptr;
  MdbTableDef* def = nullptr;
  std::vector<MdbField> fields;
  std::vector<char> text;   // decoding buffer
  std::vector<char> chunk;  // one page of a long value
  ~Table() {
    if (def) mdb_free_tabledef(def);
  }

  // Text and Memo bytes (UCS-2, compressed Unicode or the Jet 3 code page) to UTF-8.
  std::string Decode(const char* bytes, size_t size) {
    if (size == 0) return "";
    // At most three UTF-8 bytes per source byte (a code-page byte can become a euro sign).
    text.resize(size * 3 + 16);
    int length = mdb_unicode2ascii(mdb, bytes, size, text.data(), text.size());
    return std::string(text.data(), length > 0 ? static_cast<size_t>(length) : 0);
  }

  // The bytes of a Memo or OLE value, whether kept in the row or on long-value pages.
  std::string LongValue(MdbColumn* col, const MdbField& field) {
    if (field.siz < MDB_MEMO_OVERHEAD) return "";
    unsigned char header[MDB_MEMO_OVERHEAD];
    std::memcpy(header, mdb->pg_buf + field.start, sizeof header);
    col->cur_value_start = field.start;
    col->cur_value_len = field.siz;
    chunk.resize(2 * MDB_PGSIZE);
    col->bind_ptr = chunk.data();
    std::string bytes;
    size_t got = mdb_ole_read(mdb, col, header, chunk.size());
    bytes.append(chunk.data(), got);
    while ((got = mdb_ole_read_next(mdb, col, header)) > 0) bytes.append(chunk.data(), got);
    col->bind_ptr = nullptr;
    return bytes;
  }

  JetValue Value(MdbColumn* col, const MdbField& field) {
    // A Yes/No value lives in the null mask: a set bit is Yes.
    if (col->col_type == MDB_BOOL) return !field.is_null;
    if (field.is_null) return JetNull{};
    void* page = mdb->pg_buf;
    int at = field.start;
    switch (col->col_type) {
      case MDB_BYTE: return static_cast<int64_t>(mdb_get_byte(page, at));
      case MDB_INT: return static_cast<int64_t>(static_cast<int16_t>(mdb_get_int16(page, at)));
      case MDB_LONGINT: return static_cast<int64_t>(static_cast<int32_t>(mdb_get_int32(page, at)));
      case MDB_MONEY: return JetCurrency{ParseNumber(Adopt(mdb_money_to_string(mdb, at)))};
      case MDB_FLOAT: return SingleAsDouble(mdb_get_single(page, at));
      case MDB_DOUBLE: return mdb_get_double(page, at);
      case MDB_DATETIME: return JetDate{mdb_get_double(page, at)};
      case MDB_BINARY:
        return JetBytes{std::string(reinterpret_cast<const char*>(mdb->pg_buf) + at, static_cast<size_t>(field.siz))};
      case MDB_TEXT:
        return JetText{Decode(reinterpret_cast<const char*>(mdb->pg_buf) + at, static_cast<size_t>(field.siz))};
      case MDB_MEMO: {
        std::string bytes = LongValue(col, field);
        return JetText{Decode(bytes.data(), bytes.size())};
      }
      case MDB_OLE: return JetBytes{LongValue(col, field)};
      case MDB_REPID: return JetText{Adopt(mdb_uuid_to_string(page, at))};
      case MDB_NUMERIC:
        // Text keeps every digit; the column's numeric affinity makes a number of what fits one.
        return JetText{Adopt(mdb_numeric_to_string(mdb, at, col->col_scale, col->col_prec))};
      default: return JetNull{};
    }
  }
};

MdbFile::MdbFile(const std::string& path) : handle_(std::make_unique<Handle>()) {
  CheckAccessSignature(path);
  handle_->mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
  if (!handle_->mdb) throw ImportError("cannot open '" + path + "' as an Access database");
  if (!mdb_read_catalog(handle_->mdb, MDB_ANY)) {
    throw ImportError("cannot read the catalog of '" + path + "': the file is damaged");
  }
  for (unsigned i = 0; i < handle_->mdb->num_catalog; ++i) {
    auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(handle_->mdb->catalog, i));
    if (mdb_is_user_table(entry)) {
      tables_.emplace_back(entry->object_name);
    } else if (const char* kind = KindOf(entry->object_type);
               kind && !std::string_view(entry->object_name).starts_with("MSys")) {
      // MSysDb, the database object itself, has the type code of a macro.
      others_.push_back({entry->object_name, kind});
    }
  }
}

MdbFile::~MdbFile() = default;

std::unique_ptr<MdbTableReader> MdbFile::OpenTable(const std::string& name) {
  auto table = std::make_unique<MdbTableReader::Table>();
  table->mdb = handle_->mdb;
  MdbCatalogEntry* entry = mdb_get_catalogentry_by_name(handle_->mdb, name.c_str());
  if (entry) table->def = mdb_read_table(entry);
  if (table->def) {
    mdb_read_columns(table->def);
    mdb_read_indices(table->def);  // its result is no guide: it can be null for a good table
  }
  if (!table->def || !table->def->columns || !table->def->indices) {
    throw ImportError("cannot read the definition of table '" + name + "': the file is damaged");
  }
  table->fields.resize(table->def->num_cols);
  mdb_rewind_table(table->def);
  return std::unique_ptr<MdbTableReader>(new MdbTableReader(std::move(table)));
}

MdbTableReader::MdbTableReader(std::unique_ptr<Table> table) : table_(std::move(table)) {
  MdbTableDef* def = table_->def;
  definition_.name = def->name;
  definition_.recorded_rows = def->num_rows;
  for (unsigned i = 0; i < def->num_cols; ++i) {
    auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
    JetColumn column;
    column.name = col->name;
    column.type_code = col->col_type;
    column.type = TypeOf(col->col_type);
    column.size = col->col_size;
    // Jet 4 and ACE keep two bytes per character of a Text column, Jet 3 one.
    if (col->col_type == MDB_TEXT && table_->mdb->f->jet_version != MDB_VER_JET3) column.size /= 2;
    column.precision = col->col_prec;
    column.scale = col->col_scale;
    column.auto_number = col->is_long_auto != 0;
    if (const char* value = mdb_col_get_prop(col, "DefaultValue")) column.default_value = value;
    definition_.columns.push_back(std::move(column));
  }
  for (unsigned i = 0; i < def->num_idxs; ++i) {
    auto* idx = static_cast<MdbIndex*>(g_ptr_array_index(def->indices, i));
    // Type 2 marks the hidden index Jet keeps for the foreign side of a relationship.
    if (idx->index_type == 2) continue;
    JetIndex index;
    index.name = idx->name;
    index.primary = idx->index_type == 1;
    index.unique = index.primary || (idx->flags & MDB_IDX_UNIQUE);
    for (unsigned k = 0; k < idx->num_keys; ++k) {
      // Key columns count from 1.
      index.keys.push_back({static_cast<size_t>(idx->key_col_num[k] - 1), idx->key_col_order[k] == MDB_DESC});
    }
    definition_.indexes.push_back(std::move(index));
  }
}

MdbTableReader::~MdbTableReader() = default;

bool MdbTableReader::Next(std::vector<JetValue>& row) {
  Table& t = *table_;
  if (!mdb_fetch_row(t.def)) return false;
  // mdb_fetch_row leaves the row's data page in pg_buf and only passes values on as text; split
  // the row again to tell Null from an empty string and to read numbers as stored.
  int start = 0;
  size_t size = 0;
  if (mdb_find_row(t.mdb, static_cast<int>(t.def->cur_row) - 1, &start, &size) != 0) {
    throw ImportError("cannot read a row of table '" + definition_.name + "': the file is damaged");
  }
  // Columns added after a row was written come back as Null fields, so every column has one.
  if (mdb_crack_row(t.def, start & 0x1fff, size, t.fields.data()) < 0) {
    throw ImportError("cannot read a row of table '" + definition_.name + "': the file is damaged");
  }
  row.assign(definition_.columns.size(), JetNull{});
  for (unsigned i = 0; i < t.def->num_cols; ++i) {
    const MdbField& field = t.fields[i];
    auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t.def->columns, field.colnum));
    row[field.colnum] = t.Value(col, field);
  }
  return true;
}

}  // namespace vrel
