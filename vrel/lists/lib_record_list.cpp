// Lib_Record: the HTML table of the fetched rows (Item, List).
#include <vector>

#include "vrel/base/text.h"
#include "vrel/base/variant_array.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/lib.h"
#include "vrel/lists/lib_record.h"
#include "vrel/lists/list_state.h"

namespace vrel {
namespace {

std::string StyleAttributes(const Variant& style) {
  std::string text = style.Text();
  if (text.empty()) return "";
  if (style.IsNumeric()) return " style=\"width:" + text + "px;\"";
  if (text.find('=') == std::string::npos) return " class=\"" + text + "\"";
  return " " + text;
}

// The column names of the Field value that Query left: quotes removed, split at ",".
std::vector<std::string> FieldNames(const Variant& field) {
  std::string names = Replace(Replace(Replace(field.Text(), "`", ""), "[", ""), "]", "");
  return Split(names, ",");
}

std::string DeleteLink(const std::string& script, const std::string& id) {
  return "<a href='javascript:;' onclick=\"if(confirm('您确定要删除这条记录吗?')){ajaxdel('" + script +
         "?ajax=true&act=del&id=" + id + "','record" + id + "');}\"><font color=red>删!</font></a>";
}

void ReplaceIn(std::string& text, std::string_view find, const std::string& with) {
  if (text.find(find) != std::string::npos) text = Replace(text, find, with);
}

}  // namespace

void Lib_Record::Item(const Variant& vTit, const Variant& vVal, const Variant& vStyle) {
  Lib& lib = RequireCurrentLib();
  ThreadListState().columns.push_back(
      {Replace(vTit.Text(), "$this", lib.This.Text()), vVal.Text(), StyleAttributes(vStyle)});
}

void Lib_Record::List(const Variant& vClass) {
  Lib& lib = RequireCurrentLib();
  Response& response = HostResponse();
  // Empty (List before any Query) counts as 0: the first row of whatever rows the thread holds.
  const double last = Length.ToDouble();
  if (last < 0) {
    response.Write("<center style='color:red'>No Data</center>");
    ThrowIfPageEnded();
    return;
  }
  const ListState& state = ThreadListState();
  const std::vector<ListColumn>& columns = state.columns;
  std::string out = "<table border=\"0\" cellspacing=\"1\" cellpadding=\"0\" class=\"" + vClass.Text() + "\"><tr>";
  for (const ListColumn& column : columns) out += "<th" + column.attributes + ">" + column.title + "</th>";
  out += "</tr>";

  const VariantArray& rows = state.rows.Array();
  const std::vector<std::string> names = FieldNames(Field);
  const std::string page = lib.This_p.Text(), script = lib.This.Text(), key = lib.This_key.Text();
  const std::string key_url = HostServer().URLEncode(key), key_html = HostServer().HTMLEncode(key);
  for (int32_t i = 0; i <= static_cast<int32_t>(last); ++i) {
    const std::string id = rows.At(0, i).Text();
    out += "<tr id=\"record" + id + "\">";
    for (const ListColumn& column : columns) {
      // One placeholder after the other on the same text: a value put in by an earlier step is
      // itself open to the later ones, as the classic list filled them.
      std::string cell = column.cell;
      ReplaceIn(cell, "$p", page);
      ReplaceIn(cell, "$keyx", key_url);
      ReplaceIn(cell, "$key", key_html);
      ReplaceIn(cell, "$this", script);
      ReplaceIn(cell, "$record", "record" + id);
      ReplaceIn(cell, "$delete", DeleteLink(script, id));
      for (size_t k = 0; k < names.size(); ++k) {
        const std::string numbered = "rs[" + std::to_string(k) + "]", named = "rs[" + names[k] + "]";
        if (cell.find(numbered) != std::string::npos) {
          cell = Replace(cell, numbered, rows.At(static_cast<int32_t>(k), i).Text());
        }
        if (cell.find(named) != std::string::npos) {
          cell = Replace(cell, named, rows.At(static_cast<int32_t>(k), i).Text());
        }
      }
      out += "<td" + column.attributes + ">" + cell + "</td>";
    }
    out += "</tr>";
  }
  out += "</table>";
  response.Write(out);
  ThrowIfPageEnded();
}

}  // namespace vrel
