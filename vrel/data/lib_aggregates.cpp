// Lib members for the most common single numbers of a table: Count, LastID and MaxID.
#include "vrel/base/error.h"
#include "vrel/data/db/recordset.h"
#include "vrel/data/table_field.h"
#include "vrel/frame/lib.h"

namespace vrel {
namespace {

// Column 0 of the first row. A statement that failed gave no recordset: reading from it is the
// script's error (the reason is in Errmsg).
Variant FirstValue(const Variant& result) {
  auto rs = RecordsetOf(result);
  if (!rs) Raise(err::kObjectRequired);
  return rs->Item(size_t{0});
}

}  // namespace

int32_t Lib::Count(const Variant& vTableField, const Variant& vWhere, const Variant& vConn) {
  TableField tf = SplitTableField(vTableField.Text());
  Variant connection = vConn;
  std::string where;
  if (vWhere.IsObject()) {
    connection = vWhere;
  } else {
    where = vWhere.Text();
  }
  if (!where.empty()) where = "  where " + where;
  Variant value = FirstValue(Query("select count(" + tf.column + ") from " + tf.table + where, connection));
  return Variant(value.ToString()).ToLong();
}

int32_t Lib::LastID(const Variant& vTableField, const Variant& vConn) {
  TableField tf = SplitTableField(vTableField.Text());
  Variant value = FirstValue(Query("select max(" + tf.column + ") from " + tf.table, vConn));
  if (value.IsNull() || value.Text().empty()) return 0;
  return Variant(value.ToString()).ToLong();
}

int32_t Lib::MaxID(const Variant& vTableField, const Variant& vConn) { return LastID(vTableField, vConn); }

}  // namespace vrel
