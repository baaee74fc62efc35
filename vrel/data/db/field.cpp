#include "vrel/data/db/field.h"

#include "vrel/data/db/db_error.h"
#include "vrel/data/db/invoke_support.h"
#include "vrel/data/db/recordset.h"

namespace vrel {

Field::Field(std::shared_ptr<const Recordset> rs, const Variant& index)
    : rs_(std::move(rs)), column_(rs_->ColumnOf(index)) {}

Variant Field::Value() const { return rs_->Item(column_); }

std::string Field::Name() const { return rs_->FieldName(static_cast<int>(column_)); }

int Field::Type() const {
  constexpr int kInteger = 3, kDouble = 5, kSingle = 4, kCurrency = 6, kDate = 7, kBoolean = 11, kText = 202,
                kBinary = 205, kUnsignedByte = 17;
  if (rs_->Eof() || rs_->Bof()) return kText;
  switch (Value().Type()) {
    case VarType::Integer:
    case VarType::Long: return kInteger;
    case VarType::Single: return kSingle;
    case VarType::Double: return kDouble;
    case VarType::Currency: return kCurrency;
    case VarType::Date: return kDate;
    case VarType::Boolean: return kBoolean;
    case VarType::Byte: return kUnsignedByte;
    case VarType::Array: return kBinary;
    default: return kText;
  }
}

Variant Field::Invoke(std::string_view name, CallKind kind, std::span<Variant> args) {
  if (name.empty() || SameName(name, "Value")) {
    // The rows are read-only.
    if (kind == CallKind::PropertyLet || kind == CallKind::PropertySet) db_err::Raise(db_err::kNotSupported);
    return Value();
  }
  if (SameName(name, "Name")) return Variant(Name());
  if (SameName(name, "Type")) return Variant(Type());
  return Object::Invoke(name, kind, args);
}

}  // namespace vrel
