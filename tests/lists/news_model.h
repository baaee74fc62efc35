// A news table of the list tests, built both in the database and in memory, so that any page the
// list classes return can be checked against the slice of the same rows sorted here.
//
// Rows carry duplicate values in "hits" (13 values) and "sort" (4 values), and "a" is 1 for half
// of them, for a condition.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "vrel/base/variant_array.h"

namespace vrel::testing {

struct NewsRow {
  int id;
  std::string title;
  int hits;
  int sort;
  int a;

  int Column(size_t c) const { return c == 0 ? id : c == 2 ? hits : c == 3 ? sort : a; }
  std::string Text() const {
    return std::to_string(id) + "|" + title + "|" + std::to_string(hits) + "|" + std::to_string(sort) + "|" +
           std::to_string(a);
  }
};

inline std::vector<NewsRow> NewsRows(int count) {
  std::vector<NewsRow> rows;
  for (int i = 1; i <= count; ++i) rows.push_back({i, "t" + std::to_string(i), (i * 7919) % 13, i % 4, i % 2});
  return rows;
}

inline constexpr const char* kNewsColumns = "id,title,hits,sort,a";

// "insert into TABLE values (...),(...)": one statement for all rows.
inline std::string NewsInsert(const std::string& table, const std::vector<NewsRow>& rows) {
  std::string sql = "insert into " + table + " (id,title,hits,sort,a) values ";
  for (size_t i = 0; i < rows.size(); ++i) {
    const NewsRow& r = rows[i];
    sql += (i ? ",(" : "(") + std::to_string(r.id) + ",'" + r.title + "'," + std::to_string(r.hits) + "," +
           std::to_string(r.sort) + "," + std::to_string(r.a) + ")";
  }
  return sql;
}

// A sort key: column index (0 id, 2 hits, 3 sort, 4 a) and direction.
struct SortKey {
  size_t column;
  bool descending;
};

// The rows that pass the condition (a=1 when `only_a`), in the order of `keys`. Without the key
// column among them the order of equal rows is left as it comes: callers then compare only the
// values of the sort columns.
inline std::vector<NewsRow> Sorted(const std::vector<NewsRow>& all, bool only_a, const std::vector<SortKey>& keys) {
  std::vector<NewsRow> rows;
  for (const NewsRow& r : all) {
    if (!only_a || r.a == 1) rows.push_back(r);
  }
  std::stable_sort(rows.begin(), rows.end(), [&](const NewsRow& x, const NewsRow& y) {
    for (const SortKey& k : keys) {
      int a = x.Column(k.column), b = y.Column(k.column);
      if (a != b) return k.descending ? a > b : a < b;
    }
    return false;
  });
  return rows;
}

inline bool KeysAreUnique(const std::vector<SortKey>& keys) {
  return std::any_of(keys.begin(), keys.end(), [](const SortKey& k) { return k.column == 0; });
}

// Page `page` (from 1) of `rows`, `size` a page; empty beyond the end.
inline std::vector<NewsRow> Slice(const std::vector<NewsRow>& rows, int page, int size) {
  size_t from = static_cast<size_t>((page - 1) * size);
  if (page < 1 || from >= rows.size()) return {};
  return {rows.begin() + static_cast<ptrdiff_t>(from),
          rows.begin() + static_cast<ptrdiff_t>(std::min(rows.size(), from + static_cast<size_t>(size)))};
}

// Each row of a (column, row) array as "v0|v1|...", or nothing for a value that is no array.
inline std::vector<std::string> RowTexts(const Variant& rows) {
  std::vector<std::string> out;
  if (!rows.IsArray()) return out;
  const VariantArray& a = rows.Array();
  for (int32_t r = 0; r <= a.UBound(2); ++r) {
    std::string text;
    for (int32_t c = 0; c <= a.UBound(1); ++c) text += (c ? "|" : "") + a.At(c, r).Text();
    out.push_back(text);
  }
  return out;
}

inline std::vector<std::string> RowTexts(const std::vector<NewsRow>& rows) {
  std::vector<std::string> out;
  for (const NewsRow& r : rows) out.push_back(r.Text());
  return out;
}

}  // namespace vrel::testing
