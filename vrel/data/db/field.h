// Field: one column of a recordset, as rs("title"), rs(0) and rs.Fields("title") give it. It reads
// the recordset's current row when asked, so a field kept across MoveNext gives the new row's
// value, as in ADO.
//
//   Value (the default), Name, Type (the ADO data type of the current value: 3 integer, 5 double,
//   6 currency, 7 date, 11 boolean, 202 text, 205 binary; 202 when the value says nothing).
#pragma once

#include <memory>
#include <string>

#include "vrel/base/object.h"
#include "vrel/base/variant.h"

namespace vrel {

class Recordset;

class Field : public Object, public ValueObject {
 public:
  // 3265 when the recordset has no such column.
  Field(std::shared_ptr<const Recordset> rs, const Variant& index);

  std::string TypeName() const override { return "Field"; }
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override;
  Variant Value() const override;
  std::string Name() const;
  int Type() const;

 private:
  std::shared_ptr<const Recordset> rs_;
  size_t column_;
};

}  // namespace vrel
