// Recordset: the rows of one statement, as page scripts and the library read them.
//
//   auto rs = connection->Execute("select id, title from news");   // forward-only
//   while (!rs->Eof()) { use(rs->Item(0), rs->Item("title")); rs->MoveNext(); }
//
//   Recordset keyset;                                               // scrollable, with counts
//   keyset.Open("select * from news", Variant(connection), 1, 1);
//   keyset.PageSize(10); keyset.AbsolutePosition(21); Variant rows = keyset.GetRows(10);
//
// Values are typed: whole numbers Long (Double beyond 32 bits), floating point Double, text String,
// NULL Null, dates Date, binary data Byte arrays. A recordset opened forward-only (cursor type 0,
// what Connection.Execute gives) answers RecordCount, PageCount and AbsolutePosition with -1, as ADO
// does; cursor types 1 to 3 scroll and count. Rows are read from the database as they are asked
// for (cursor.h): a page of a large result costs that page, not the result. Errors carry the ADO numbers (db_error.h): 3021 when
// there is no current row, 3265 for an unknown column, 3704 when closed.
// As a late-bound object its default member is the column (rs(0), rs("title"): a Field, field.h).
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vrel/base/object.h"
#include "vrel/base/variant.h"
#include "vrel/data/db/cursor.h"

namespace vrel {

class Recordset : public Object {
 public:
  Recordset() = default;  // closed
  // An open recordset over the rows of a statement.
  Recordset(std::unique_ptr<Cursor> rows, int cursor_type);

  std::string TypeName() const override { return "Recordset"; }
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override;

  // Runs `source` on `connection` (a Connection object, or a connection string opened for this
  // recordset alone). Cursor types: 0 forward-only, 1 keyset, 2 dynamic, 3 static; the lock type
  // is accepted and ignored (the rows are read-only).
  void Open(std::string_view source, const Variant& connection, int cursor_type = 0, int lock_type = 1);
  // Opens a keyset recordset whose first read will be the page of `page_size` rows that starts
  // at row `first` (from 1), as a list page reads it: the database may be read once for the
  // count and those rows together. The recordset then answers as one opened by Open (cursor
  // type 1); a page that is no page (a first row below 1, a size below 1) changes nothing.
  void OpenForPage(std::string_view source, const Variant& connection, double first, double page_size);
  void Close();
  int State() const { return cursor_ ? 1 : 0; }
  int CursorType() const { return cursor_type_; }

  bool Eof() const;
  bool Bof() const;
  void MoveNext();
  void MovePrevious();
  void MoveFirst();
  void MoveLast();

  // The value of a column of the current row, by position from 0 or by name (any case).
  Variant Item(const Variant& index) const;
  Variant Item(size_t column) const;
  // The position of a column named or numbered by `index`; 3265 when there is none.
  size_t ColumnOf(const Variant& index) const;
  int FieldCount() const;
  std::string FieldName(int column) const;

  // The remaining rows (at most `rows`; -1 for all) as a (column, row) array; moves past them.
  Variant GetRows(int64_t rows = -1);

  int32_t PageSize() const { return page_size_; }
  void PageSize(int32_t size);
  int32_t PageCount() const;
  int32_t RecordCount() const;
  // 1-based position of the current row; -2 before the first, -3 past the last, -1 forward-only.
  int32_t AbsolutePosition() const;
  void AbsolutePosition(int32_t position);
  int32_t AbsolutePage() const;
  void AbsolutePage(int32_t page);

 private:
  void OpenReading(std::string_view source, const Variant& connection, int cursor_type,
                   std::optional<FirstRead> first_read);
  Cursor& Rows() const;  // 3704 when closed
  void RequireScrollable() const;
  bool HasRow(int64_t index) const { return index >= 0 && Rows().Has(index); }

  std::unique_ptr<Cursor> cursor_;
  int64_t position_ = 0;  // row index; -1 before the first row, the row count past the last
  int cursor_type_ = 0;
  int32_t page_size_ = 10;
};

// The Recordset a Variant holds (as Query returns it); null when it holds none.
std::shared_ptr<Recordset> RecordsetOf(const Variant& value);

}  // namespace vrel
