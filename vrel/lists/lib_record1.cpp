// Lib_Record1: state, setters, filters, ordering and the preparation steps of Query.
#include "vrel/lists/lib_record1.h"

#include <algorithm>

#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/frame/lib.h"
#include "vrel/lists/list_state.h"
#include "vrel/lists/list_support.h"
#include "vrel/lists/order_key.h"

namespace vrel {
namespace {

constexpr size_t kInitialOrderCapacity = 5;

// Entry i of OrderList; 9 when another object's Init cut the list below this object's entries.
const OrderEntry& OrderAt(int32_t i) {
  const std::vector<OrderEntry>& order = ThreadListState().order;
  if (i < 0 || static_cast<size_t>(i) >= order.size()) Raise(err::kSubscriptOutOfRange);
  return order[static_cast<size_t>(i)];
}

}  // namespace

Lib_Record1::Lib_Record1() { Init(); }

void Lib_Record1::Table(const Variant& value) { m_Table = QuoteTableName(value.Text()); }

void Lib_Record1::PrimaryKey(const Variant& value) { m_PrimaryKey = LCase(value.Text()); }

void Lib_Record1::Fields(const Variant& value) {
  std::string fields = value.Text();
  // "*" stays as it is: quoted it would name a column called "*".
  if (fields != "*" && fields.find_first_of(". ") == std::string::npos) fields = QuoteNameList(fields);
  m_Fields = fields;
}

void Lib_Record1::AddWhere(const Variant& strWhere) {
  std::string where = m_Where.Text();
  m_Where = where.empty() ? "(" + strWhere.Text() + ")" : where + " AND (" + strWhere.Text() + ")";
}

void Lib_Record1::AddOrder(const Variant& strField, const Variant& strOrder) {
  const int32_t index = m_OrdUbound.ToLong() + 1;
  if (index < 0) Raise(err::kSubscriptOutOfRange);
  m_OrdUbound = index;
  std::vector<OrderEntry>& order = ThreadListState().order;
  // Grows to twice the new index (so the last index becomes 2 x index - 1), keeping the entries.
  if (static_cast<size_t>(index) >= order.size()) order.resize(std::max<size_t>(2 * static_cast<size_t>(index), index + 1));
  order[static_cast<size_t>(index)] = {LCase(Trim(strField.Text())), UCase(Trim(strOrder.Text()))};
}

Variant Lib_Record1::ToLong(const Variant& str, const Variant& defautValue) {
  if (!str.IsNumeric()) return defautValue;
  return Variant(str.ToLong());
}

void Lib_Record1::Init() {
  m_Cache = int16_t{0};
  m_RecordCount = int16_t{-1};
  m_PageSize = int16_t{20};
  m_PageCount = int16_t{0};
  m_Where = "";
  m_WhereAND = "";
  m_OrdUbound = int16_t{-1};
  m_Order = "";
  m_OrderASC = "";
  m_OrderDESC = "";
  m_PreFields = "";
  m_PreRecordCount = int16_t{0};
  ThreadListState().order.resize(kInitialOrderCapacity);
}

void Lib_Record1::Init_Where() {
  if (m_Where.Text().empty()) {
    m_WhereAND = " WHERE ";
  } else {
    m_Where = " WHERE " + m_Where.Text();
    m_WhereAND = m_Where.Text() + " AND ";
  }
}

void Lib_Record1::Init_Order() {
  const std::string key = m_PrimaryKey.Text();
  std::string order = m_Order.Text(), asc = m_OrderASC.Text(), desc = m_OrderDESC.Text(), pre = key;
  bool key_seen = false;
  const int32_t last = m_OrdUbound.ToLong();
  for (int32_t i = 0; i <= last; ++i) {
    const OrderEntry& entry = OrderAt(i);
    const bool descending = entry.direction == "DESC";
    asc += entry.column + (descending ? " DESC" : " ASC");
    desc += entry.column + (descending ? " ASC" : " DESC");
    order = asc;
    // The key column makes the ordering unique: later entries cannot change it. It counts in any
    // form ("a.id", "[id]"): a second key after it would only be ambiguous on a join, or a
    // repeated column in the derived tables that carry m_PreFields.
    if (OrderItemNamesKey(entry.column, key)) {
      key_seen = true;
      break;
    }
    asc += ",";
    desc += ",";
    pre += "," + entry.column;
  }
  if (!key_seen) {
    asc += key + " ASC";
    desc += key + " DESC";
  }
  m_Order = order.empty() ? order : " ORDER BY " + order;
  m_OrderASC = " ORDER BY " + asc;
  m_OrderDESC = " ORDER BY " + desc;
  m_PreFields = pre;
}

void Lib_Record1::Init_RecordCount(const Variant& vDebug) {
  Lib& lib = RequireCurrentLib();
  const std::string sql = "SELECT COUNT(" + m_PrimaryKey.Text() + ") FROM " + m_Table.Text() + m_Where.Text();
  auto count = [&] {
    if (vDebug.ToBool()) lib.ECHO("debug: " + sql, true);
    m_RecordCount = FirstColumnOf(sql);
  };
  if (m_Cache.ToDouble() > 0) {
    const std::string name = "vrel_sql_count_cache_" + sql;
    if (lib.CacheExist(name, m_Cache)) {
      m_RecordCount = lib.Cache(name);
    } else {
      count();
      lib.Cache(name, m_RecordCount);
    }
  } else {
    count();
  }
  if (m_RecordCount.IsNull() || m_RecordCount.Text().empty()) m_RecordCount = int16_t{0};
  m_RecordCount = m_RecordCount.ToDouble() / 1;
}

void Lib_Record1::Init_CurrentPage() {
  const double size = m_PageSize.ToDouble();
  const double pages = PagesFor(m_RecordCount.ToDouble(), size);
  m_PageCount = pages;
  if (m_CurrentPage.IsEmpty() || m_CurrentPage.IsNull() || m_CurrentPage.Text().empty()) {
    m_CurrentPage = RequireCurrentLib().This_p;
  }
  if (m_CurrentPage.ToDouble() < 1) m_CurrentPage = int16_t{1};
  if (m_CurrentPage.ToDouble() > pages) m_CurrentPage = pages;
  m_PreRecordCount = size * m_CurrentPage.ToDouble();
}

void Lib_Record1::initSelf(const Variant& vDebug) {
  Init_Where();
  Init_Order();
  Init_RecordCount(vDebug);
  Init_CurrentPage();
}

}  // namespace vrel
