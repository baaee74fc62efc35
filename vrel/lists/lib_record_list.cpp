// Lib_Record: the HTML table of the fetched rows (Item, List).
#include <optional>
#include <string_view>
#include <vector>

#include "vrel/base/text.h"
#include "vrel/base/variant_array.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/lib.h"
#include "vrel/lists/lib_record.h"
#include "vrel/lists/list_cell_text.h"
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

// The placeholders of one column of the rows: "rs[k]" and "rs[name k]".
struct ColumnPlaceholders {
  std::string numbered, named;
};

// The texts of the row being written, each made on first use: most templates name only some of
// the columns, and a column a template never names is never read. One object serves every row
// of a list, so its strings keep their buffers from row to row.
class RowTexts {
 public:
  RowTexts(const VariantArray& rows, const std::string& script) : rows_(rows), script_(script) {}

  void Start(int32_t row) {
    row_ = row;
    id_ = rows_.At(0, row).Text();
    record_.clear();
    delete_.clear();
    made_.assign(made_.size(), false);
  }

  const std::string& id() const { return id_; }
  const std::string& Record() {
    if (record_.empty()) record_ = "record" + id_;
    return record_;
  }
  const std::string& Delete() {
    if (delete_.empty()) delete_ = DeleteLink(script_, id_);
    return delete_;
  }
  const std::string& Column(size_t k) {
    if (k >= columns_.size()) {
      columns_.resize(k + 1);
      made_.resize(k + 1, false);
    }
    if (!made_[k]) {
      columns_[k] = rows_.At(static_cast<int32_t>(k), row_).Text();
      made_[k] = true;
    }
    return columns_[k];
  }

 private:
  const VariantArray& rows_;
  const std::string& script_;
  int32_t row_ = 0;
  std::string id_, record_, delete_;
  std::vector<std::string> columns_;
  std::vector<bool> made_;
};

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
  std::vector<ColumnPlaceholders> placeholders;
  for (const std::string& name : FieldNames(Field)) {
    placeholders.push_back({"rs[" + std::to_string(placeholders.size()) + "]", "rs[" + name + "]"});
  }
  const std::string page = lib.This_p.Text(), script = lib.This.Text(), key = lib.This_key.Text();
  const std::string key_url = HostServer().URLEncode(key), key_html = HostServer().HTMLEncode(key);
  ListCellText cell;
  RowTexts row(rows, script);
  for (int32_t i = 0; i <= static_cast<int32_t>(last); ++i) {
    row.Start(i);
    out += "<tr id=\"record";
    out += row.id();
    out += "\">";
    for (const ListColumn& column : columns) {
      // One placeholder after the other on the same text: a value put in by an earlier step is
      // itself open to the later ones, as the classic list filled them. A step puts text in only
      // where it found its placeholder, so a cell without "$" (or "rs[") skips those steps whole.
      cell.Start(column.cell);
      if (cell.HoldsDollar()) {
        cell.Fill("$p", page);
        cell.Fill("$keyx", key_url);
        cell.Fill("$key", key_html);
        cell.Fill("$this", script);
        cell.FillMade("$record", [&]() -> const std::string& { return row.Record(); });
        cell.FillMade("$delete", [&]() -> const std::string& { return row.Delete(); });
      }
      for (size_t k = 0; k < placeholders.size() && cell.HoldsRs(); ++k) {
        cell.FillMade(placeholders[k].numbered, [&]() -> const std::string& { return row.Column(k); });
        cell.FillMade(placeholders[k].named, [&]() -> const std::string& { return row.Column(k); });
      }
      out += "<td";
      out += column.attributes;
      out += ">";
      out += cell.text();
      out += "</td>";
    }
    out += "</tr>";
    // The first row tells roughly how long the table will be.
    if (i == 0) out.reserve(out.size() * (static_cast<size_t>(last) + 2));
  }
  out += "</table>";
  response.Write(out);
  ThrowIfPageEnded();
}

}  // namespace vrel
