#include "vrel/data/db/recordset.h"

#include "vrel/base/error.h"
#include "vrel/base/variant_array.h"
#include "vrel/data/db/connection.h"
#include "vrel/data/db/db_error.h"
#include "vrel/data/db/field.h"
#include "vrel/data/db/invoke_support.h"

namespace vrel {
namespace {

// rs.Fields: the column collection, for Count and for the names of the columns.
class FieldsObject : public Object {
 public:
  explicit FieldsObject(std::shared_ptr<Recordset> rs) : rs_(std::move(rs)) {}
  std::string TypeName() const override { return "Fields"; }
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override {
    if (SameName(name, "Count")) return Variant(rs_->FieldCount());
    if (name.empty() || SameName(name, "Item")) return Variant(std::make_shared<Field>(rs_, RequiredArg(args, 0)));
    return Object::Invoke(name, kind, args);
  }

 private:
  std::shared_ptr<Recordset> rs_;
};

int32_t ToInt32(int64_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v); }

}  // namespace

Recordset::Recordset(std::unique_ptr<Cursor> rows, int cursor_type)
    : cursor_(std::move(rows)), cursor_type_(cursor_type) {}

Cursor& Recordset::Rows() const {
  if (!cursor_) db_err::Raise(db_err::kObjectClosed);
  return *cursor_;
}

void Recordset::Open(std::string_view source, const Variant& connection, int cursor_type, int) {
  OpenReading(source, connection, cursor_type, std::nullopt);
}

void Recordset::OpenForPage(std::string_view source, const Variant& connection, double first, double page_size) {
  constexpr double kMostRows = 2147483647.0;
  std::optional<FirstRead> page;
  if (first >= 1 && first <= kMostRows && page_size >= 1 && page_size <= kMostRows) {
    page = FirstRead{static_cast<int64_t>(first) - 1, static_cast<int64_t>(page_size)};
  }
  OpenReading(source, connection, 1, page);
}

void Recordset::OpenReading(std::string_view source, const Variant& connection, int cursor_type,
                            std::optional<FirstRead> first_read) {
  if (cursor_) db_err::Raise(db_err::kObjectOpen);
  if (cursor_type < 0 || cursor_type > 3) db_err::Raise(db_err::kBadArgument);
  const CursorKind kind = cursor_type == 0 ? CursorKind::kForwardOnly : CursorKind::kScrollable;
  std::unique_ptr<Cursor> rows;
  if (connection.IsObject()) {
    auto conn = std::dynamic_pointer_cast<Connection>(connection.ToObject());
    if (!conn) db_err::Raise(db_err::kBadArgument);
    rows = conn->Run(source, kind, first_read);
  } else {
    std::string text = connection.Text();
    if (text.empty()) db_err::Raise(db_err::kBadArgument);
    // The cursor keeps the session of this connection of its own for as long as it reads.
    Connection own;
    own.Open(text);
    rows = own.Run(source, kind, first_read);
  }
  if (!rows) return;  // a statement without rows leaves the recordset closed
  cursor_ = std::move(rows);
  cursor_type_ = cursor_type;
  position_ = 0;
}

void Recordset::Close() {
  Rows();
  cursor_.reset();
  position_ = 0;
}

// Before the first row (after MovePrevious) is not the end: MoveNext goes back to the first row.
bool Recordset::Eof() const { return !HasRow(std::max<int64_t>(position_, 0)); }

bool Recordset::Bof() const { return !HasRow(0) || position_ < 0; }

void Recordset::MoveNext() {
  if (Eof()) db_err::Raise(db_err::kNoCurrentRecord);
  ++position_;
  cursor_->Forget(position_);
}

void Recordset::MovePrevious() {
  RequireScrollable();
  if (Bof()) db_err::Raise(db_err::kNoCurrentRecord);
  --position_;
}

void Recordset::MoveFirst() {
  Rows();
  position_ = 0;
}

void Recordset::MoveLast() {
  RequireScrollable();
  int64_t rows = cursor_->Count();
  if (rows == 0) db_err::Raise(db_err::kNoCurrentRecord);
  position_ = rows - 1;
}

Variant Recordset::Item(size_t column) const {
  Cursor& rows = Rows();
  if (column >= rows.Columns().size()) db_err::Raise(db_err::kItemNotFound);
  if (Eof() || Bof()) db_err::Raise(db_err::kNoCurrentRecord);
  const Variant* row = rows.Row(position_, 0);
  if (!row) db_err::Raise(db_err::kNoCurrentRecord);
  return row[column];
}

Variant Recordset::Item(const Variant& index) const { return Item(ColumnOf(index)); }

size_t Recordset::ColumnOf(const Variant& index) const {
  const std::vector<std::string>& columns = Rows().Columns();
  if (index.IsString()) {
    for (size_t c = 0; c < columns.size(); ++c) {
      if (SameName(columns[c], index.Str())) return c;
    }
    db_err::Raise(db_err::kItemNotFound);
  }
  int32_t column = index.ToLong();
  if (column < 0 || static_cast<size_t>(column) >= columns.size()) db_err::Raise(db_err::kItemNotFound);
  return static_cast<size_t>(column);
}

int Recordset::FieldCount() const { return static_cast<int>(Rows().Columns().size()); }

std::string Recordset::FieldName(int column) const {
  const std::vector<std::string>& columns = Rows().Columns();
  if (column < 0 || static_cast<size_t>(column) >= columns.size()) db_err::Raise(db_err::kItemNotFound);
  return columns[static_cast<size_t>(column)];
}

Variant Recordset::GetRows(int64_t rows) {
  Cursor& cursor = Rows();
  if (rows < -1) db_err::Raise(db_err::kBadArgument);
  if (Eof() || Bof()) db_err::Raise(db_err::kNoCurrentRecord);
  const size_t columns = cursor.Columns().size();
  const int64_t wanted = rows == -1 ? INT64_MAX : rows;
  std::vector<Variant> values;
  // A page of a list asks for a known number of rows; room for them saves growing the vector.
  if (rows > 0) values.reserve(static_cast<size_t>(std::min<int64_t>(rows, 1024)) * columns);
  int64_t taken = 0;
  // Rows are asked for one by one with the number still wanted, so that a cursor can read them
  // in one go; a row that turns out to be gone ends the array.
  while (taken < wanted && cursor.Has(position_)) {
    const Variant* row = cursor.Row(position_, wanted - taken);
    if (!row) break;
    values.insert(values.end(), row, row + columns);
    ++taken;
    ++position_;
    cursor.Forget(position_);
  }
  VariantArray array({0, static_cast<int32_t>(columns) - 1}, {0, static_cast<int32_t>(taken) - 1});
  // The array keeps each row's columns together, as the rows were read.
  std::move(values.begin(), values.end(), array.MutableElements().begin());
  return Variant(std::move(array));
}

void Recordset::RequireScrollable() const {
  Rows();
  if (cursor_type_ == 0) db_err::Raise(db_err::kNotSupported);
}

void Recordset::PageSize(int32_t size) {
  if (size < 1) db_err::Raise(db_err::kBadArgument);
  page_size_ = size;
}

int32_t Recordset::PageCount() const {
  Cursor& rows = Rows();
  if (cursor_type_ == 0) return -1;
  return ToInt32((rows.Count() + page_size_ - 1) / page_size_);
}

int32_t Recordset::RecordCount() const {
  Cursor& rows = Rows();
  return cursor_type_ == 0 ? -1 : ToInt32(rows.Count());
}

int32_t Recordset::AbsolutePosition() const {
  Rows();
  if (cursor_type_ == 0) return -1;
  if (Bof()) return -2;
  if (Eof()) return -3;
  return ToInt32(position_ + 1);
}

void Recordset::AbsolutePosition(int32_t position) {
  RequireScrollable();
  if (position < 1 || !HasRow(position - 1)) db_err::Raise(db_err::kBadArgument);
  position_ = position - 1;
}

int32_t Recordset::AbsolutePage() const {
  Rows();
  if (cursor_type_ == 0) return -1;
  if (Bof()) return -2;
  if (Eof()) return -3;
  return ToInt32(position_ / page_size_ + 1);
}

void Recordset::AbsolutePage(int32_t page) {
  RequireScrollable();
  int64_t first = (static_cast<int64_t>(page) - 1) * page_size_;
  if (page < 1 || !HasRow(first)) db_err::Raise(db_err::kBadArgument);
  position_ = first;
}

Variant Recordset::Invoke(std::string_view name, CallKind kind, std::span<Variant> args) {
  bool let = kind == CallKind::PropertyLet;
  auto value = [&]() -> const Variant& { return RequiredArg(args, args.empty() ? 0 : args.size() - 1); };
  // rs("title") is the field, whose value a script reads where it needs one; Collect is the value.
  if (SameName(name, "Collect")) return Item(RequiredArg(args, 0));
  if (name.empty() || SameName(name, "Item") || (SameName(name, "Fields") && !args.empty())) {
    return Variant(std::make_shared<Field>(std::static_pointer_cast<Recordset>(shared_from_this()), RequiredArg(args, 0)));
  }
  if (SameName(name, "Fields")) {
    Rows();
    return Variant(std::make_shared<FieldsObject>(std::static_pointer_cast<Recordset>(shared_from_this())));
  }
  if (SameName(name, "EOF")) return Variant(Eof());
  if (SameName(name, "BOF")) return Variant(Bof());
  if (SameName(name, "MoveNext")) return MoveNext(), Variant();
  if (SameName(name, "MovePrevious")) return MovePrevious(), Variant();
  if (SameName(name, "MoveFirst")) return MoveFirst(), Variant();
  if (SameName(name, "MoveLast")) return MoveLast(), Variant();
  if (SameName(name, "GetRows")) return GetRows(HasArg(args, 0) ? ArgOr(args, 0, -1).ToLong() : -1);
  if (SameName(name, "Open")) {
    Open(RequiredArg(args, 0).ToString(), ArgOr(args, 1, ""), ArgOr(args, 2, cursor_type_).ToLong(),
         ArgOr(args, 3, 1).ToLong());
    return {};
  }
  if (SameName(name, "Close")) return Close(), Variant();
  if (SameName(name, "State")) return Variant(State());
  if (SameName(name, "CursorType")) {
    if (let) {
      if (cursor_) db_err::Raise(db_err::kObjectOpen);
      int32_t type = value().ToLong();
      if (type < 0 || type > 3) db_err::Raise(db_err::kBadArgument);
      cursor_type_ = type;
      return {};
    }
    return Variant(cursor_type_);
  }
  if (SameName(name, "PageSize")) {
    if (let) return PageSize(value().ToLong()), Variant();
    return Variant(PageSize());
  }
  if (SameName(name, "PageCount")) return Variant(PageCount());
  if (SameName(name, "RecordCount")) return Variant(RecordCount());
  if (SameName(name, "AbsolutePosition")) {
    if (let) return AbsolutePosition(value().ToLong()), Variant();
    return Variant(AbsolutePosition());
  }
  if (SameName(name, "AbsolutePage")) {
    if (let) return AbsolutePage(value().ToLong()), Variant();
    return Variant(AbsolutePage());
  }
  return Object::Invoke(name, kind, args);
}

std::shared_ptr<Recordset> RecordsetOf(const Variant& value) {
  if (!value.IsObject()) return nullptr;
  return std::dynamic_pointer_cast<Recordset>(value.ToObject());
}

}  // namespace vrel
