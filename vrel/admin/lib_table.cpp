// Data tables of rows of the page's own making: Table_Init, Table_Item, Table_Term.
//
// The head array lives from Table_Init to Table_Term once per worker thread, as the settings do;
// its upper bound decides how many cells every body row has.
#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/base/variant_array.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/lib.h"

namespace vrel {
namespace {

Variant& TableHead() {
  thread_local Variant head;
  return head;
}

// The attributes of a header cell from its column format: a number is a width in pixels, text with
// "=" is raw attribute text, anything else (also nothing) a class name.
std::string HeaderCellAttributes(const std::string& format) {
  if (Variant(format).IsNumeric()) return " style=\"width:" + format + "px;\"";
  if (format.find('=') != std::string::npos) return " " + format;
  return " class=\"" + format + "\"";
}

}  // namespace

void Lib::Table_Init(const Variant& vHead, const Variant& vClass) {
  TableHead() = vHead;
  if (!vHead.IsArray()) Die("Table_init 的参数只能是数组");
  std::string table_class = vClass.Text();
  if (table_class.empty()) table_class = "table";
  Response& out = HostResponse();
  out.Write("<table border=\"0\" cellspacing=\"1\" cellpadding=\"0\" class=\"" + table_class + "\"><tr>");
  const VariantArray& head = vHead.Array();
  for (int32_t i = 0; i <= head.UBound(); ++i) {
    // A "," is appended so that a description without a format still has two parts.
    std::vector<std::string> parts = Split(head.At(i).Text() + ",", ",");
    out.Write("<th" + HeaderCellAttributes(parts[1]) + ">" + parts[0] + "</th>");
  }
  out.Write("</tr>");
}

// The row is built before it is written, so that a bad row (no head, too few cells, a Null cell)
// raises its error without leaving half a row in the page.
void Lib::Table_Item(const Variant& vValue) {
  const Variant head = TableHead();
  const int32_t columns = head.Array().UBound();
  const VariantArray& cells = vValue.Array();
  const std::string page = This.Text();
  const std::string page_number = This_p.Text();
  std::string row = "<tr>";
  for (int32_t i = 0; i <= columns; ++i) {
    std::string cell = Replace(cells.At(i).ToString(), "$this", page);
    row += "<td>" + Replace(cell, "$p", page_number) + "</td>";
  }
  HostResponse().Write(row + "</tr>");
}

void Lib::Table_Term() {
  HostResponse().Write("</table>");
  TableHead() = "";
}

}  // namespace vrel
