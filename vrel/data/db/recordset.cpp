#include "vrel/data/db/recordset.h"

#include "vrel/base/error.h"
#include "vrel/base/variant_array.h"
#include "vrel/data/db/connection.h"
#include "vrel/data/db/db_error.h"
#include "vrel/data/db/invoke_support.h"

namespace vrel {
namespace {

// rs.Fields: the column collection, for Count and for the names of the columns.
class FieldObject : public Object {
 public:
  FieldObject(std::shared_ptr<Recordset> rs, int column) : rs_(std::move(rs)), column_(column) {}
  std::string TypeName() const override { return "Field"; }
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override {
    if (SameName(name, "Name")) return Variant(rs_->FieldName(column_));
    if (name.empty() || SameName(name, "Value")) return rs_->Item(static_cast<size_t>(column_));
    return Object::Invoke(name, kind, args);
  }

 private:
  std::shared_ptr<Recordset> rs_;
  int column_;
};

class FieldsObject : public Object {
 public:
  explicit FieldsObject(std::shared_ptr<Recordset> rs) : rs_(std::move(rs)) {}
  std::string TypeName() const override { return "Fields"; }
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override {
    if (SameName(name, "Count")) return Variant(rs_->FieldCount());
    if (name.empty() || SameName(name, "Item")) {
      const Variant& index = RequiredArg(args, 0);
      int column = -1;
      if (index.IsString()) {
        for (int c = 0; c < rs_->FieldCount(); ++c) {
          if (SameName(rs_->FieldName(c), index.Str())) column = c;
          if (column >= 0) break;
        }
      } else {
        column = index.ToLong();
      }
      if (column < 0 || column >= rs_->FieldCount()) db_err::Raise(db_err::kItemNotFound);
      return Variant(std::make_shared<FieldObject>(rs_, column));
    }
    return Object::Invoke(name, kind, args);
  }

 private:
  std::shared_ptr<Recordset> rs_;
};

int32_t ToInt32(int64_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v); }

}  // namespace

Recordset::Recordset(ResultData rows, int cursor_type)
    : data_(std::make_shared<const ResultData>(std::move(rows))), cursor_type_(cursor_type) {}

const ResultData& Recordset::Data() const {
  if (!data_) db_err::Raise(db_err::kObjectClosed);
  return *data_;
}

void Recordset::Open(std::string_view source, const Variant& connection, int cursor_type, int) {
  if (data_) db_err::Raise(db_err::kObjectOpen);
  if (cursor_type < 0 || cursor_type > 3) db_err::Raise(db_err::kBadArgument);
  ResultData rows;
  if (connection.IsObject()) {
    auto conn = std::dynamic_pointer_cast<Connection>(connection.ToObject());
    if (!conn) db_err::Raise(db_err::kBadArgument);
    rows = conn->Run(source);
  } else {
    std::string text = connection.Text();
    if (text.empty()) db_err::Raise(db_err::kBadArgument);
    Connection own;
    own.Open(text);
    rows = own.Run(source);
  }
  if (!rows.HasRows()) return;  // a statement without rows leaves the recordset closed
  data_ = std::make_shared<const ResultData>(std::move(rows));
  cursor_type_ = cursor_type;
  position_ = 0;
}

void Recordset::Close() {
  Data();
  data_.reset();
  position_ = 0;
}

bool Recordset::Eof() const {
  Data();
  return Rows() == 0 || position_ >= static_cast<int64_t>(Rows());
}

bool Recordset::Bof() const {
  Data();
  return Rows() == 0 || position_ < 0;
}

void Recordset::MoveNext() {
  if (Eof()) db_err::Raise(db_err::kNoCurrentRecord);
  ++position_;
}

void Recordset::MovePrevious() {
  RequireScrollable();
  if (Bof()) db_err::Raise(db_err::kNoCurrentRecord);
  --position_;
}

void Recordset::MoveFirst() {
  Data();
  position_ = 0;
}

void Recordset::MoveLast() {
  RequireScrollable();
  if (Rows() == 0) db_err::Raise(db_err::kNoCurrentRecord);
  position_ = static_cast<int64_t>(Rows()) - 1;
}

const Variant& Recordset::Item(size_t column) const {
  const ResultData& data = Data();
  if (column >= data.columns.size()) db_err::Raise(db_err::kItemNotFound);
  if (Eof() || Bof()) db_err::Raise(db_err::kNoCurrentRecord);
  return data.values[static_cast<size_t>(position_) * data.columns.size() + column];
}

const Variant& Recordset::Item(const Variant& index) const {
  const ResultData& data = Data();
  if (index.IsString()) {
    for (size_t c = 0; c < data.columns.size(); ++c) {
      if (SameName(data.columns[c], index.Str())) return Item(c);
    }
    db_err::Raise(db_err::kItemNotFound);
  }
  int32_t column = index.ToLong();
  if (column < 0) db_err::Raise(db_err::kItemNotFound);
  return Item(static_cast<size_t>(column));
}

int Recordset::FieldCount() const { return static_cast<int>(Data().columns.size()); }

std::string Recordset::FieldName(int column) const {
  const ResultData& data = Data();
  if (column < 0 || static_cast<size_t>(column) >= data.columns.size()) db_err::Raise(db_err::kItemNotFound);
  return data.columns[static_cast<size_t>(column)];
}

Variant Recordset::GetRows(int64_t rows) {
  const ResultData& data = Data();
  if (rows < -1) db_err::Raise(db_err::kBadArgument);
  if (Eof() || Bof()) db_err::Raise(db_err::kNoCurrentRecord);
  size_t columns = data.columns.size();
  size_t left = Rows() - static_cast<size_t>(position_);
  size_t take = rows == -1 ? left : std::min(left, static_cast<size_t>(rows));
  VariantArray array({0, static_cast<int32_t>(columns) - 1}, {0, static_cast<int32_t>(take) - 1});
  // The array keeps each row's columns together, as the rows are stored: one block copy.
  auto first = data.values.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(position_) * columns);
  std::copy(first, first + static_cast<ptrdiff_t>(take * columns), array.MutableElements().begin());
  position_ += static_cast<int64_t>(take);
  return Variant(std::move(array));
}

void Recordset::RequireScrollable() const {
  Data();
  if (cursor_type_ == 0) db_err::Raise(db_err::kNotSupported);
}

void Recordset::PageSize(int32_t size) {
  if (size < 1) db_err::Raise(db_err::kBadArgument);
  page_size_ = size;
}

int32_t Recordset::PageCount() const {
  Data();
  if (cursor_type_ == 0) return -1;
  return ToInt32((static_cast<int64_t>(Rows()) + page_size_ - 1) / page_size_);
}

int32_t Recordset::RecordCount() const {
  Data();
  return cursor_type_ == 0 ? -1 : ToInt32(static_cast<int64_t>(Rows()));
}

int32_t Recordset::AbsolutePosition() const {
  Data();
  if (cursor_type_ == 0) return -1;
  if (Bof()) return -2;
  if (Eof()) return -3;
  return ToInt32(position_ + 1);
}

void Recordset::AbsolutePosition(int32_t position) {
  RequireScrollable();
  if (position < 1 || static_cast<size_t>(position) > Rows()) db_err::Raise(db_err::kBadArgument);
  position_ = position - 1;
}

int32_t Recordset::AbsolutePage() const {
  Data();
  if (cursor_type_ == 0) return -1;
  if (Bof()) return -2;
  if (Eof()) return -3;
  return ToInt32(position_ / page_size_ + 1);
}

void Recordset::AbsolutePage(int32_t page) {
  RequireScrollable();
  int64_t first = (static_cast<int64_t>(page) - 1) * page_size_;
  if (page < 1 || first >= static_cast<int64_t>(Rows())) db_err::Raise(db_err::kBadArgument);
  position_ = first;
}

Variant Recordset::Invoke(std::string_view name, CallKind kind, std::span<Variant> args) {
  bool let = kind == CallKind::PropertyLet;
  auto value = [&]() -> const Variant& { return RequiredArg(args, args.empty() ? 0 : args.size() - 1); };
  if (name.empty() || SameName(name, "Item") || SameName(name, "Collect") ||
      (SameName(name, "Fields") && !args.empty())) {
    return Item(RequiredArg(args, 0));
  }
  if (SameName(name, "Fields")) {
    Data();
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
      if (data_) db_err::Raise(db_err::kObjectOpen);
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
