// Lib_Record: the HTML table of the fetched rows (Item, List).
#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "vrel/base/text.h"
#include "vrel/base/variant_array.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/lib.h"
#include "vrel/lists/lib_record.h"
#include "vrel/lists/list_cell_plan.h"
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

// The row's values as the cell steps number them: 0 "$record", 1 "$delete", 2 + k column k.
constexpr size_t kRecordValue = 0, kDeleteValue = 1, kFirstColumnValue = 2;

// The steps that differ from row to row, in the order List fills them: "$record", "$delete",
// then for each column "rs[k]" and "rs[name k]".
std::vector<ListCellStep> RowSteps(const Variant& field) {
  std::vector<ListCellStep> steps = {{"$record", kRecordValue}, {"$delete", kDeleteValue}};
  size_t k = 0;
  for (const std::string& name : FieldNames(field)) {
    steps.push_back({"rs[" + std::to_string(k) + "]", kFirstColumnValue + k});
    steps.push_back({"rs[" + name + "]", kFirstColumnValue + k});
    ++k;
  }
  return steps;
}

// The texts of the row being written, each made on first use: most templates name only some of
// the columns, and a column a template never names is never read. A String column is used where
// it stands. One object serves every row of a list, so its strings keep their buffers from row
// to row.
class RowTexts {
 public:
  RowTexts(const VariantArray& rows, const std::string& script, size_t columns)
      : rows_(rows), script_(script), columns_(std::max<size_t>(columns, 1)), made_(columns_.size()) {}

  void Start(int32_t row) {
    row_ = row;
    record_.clear();
    delete_.clear();
    std::fill(made_.begin(), made_.end(), nullptr);
    id_ = &Column(0);
  }

  const std::string& id() const { return *id_; }
  const std::string& Value(size_t v) {
    if (v == kRecordValue) return Record();
    if (v == kDeleteValue) return Delete();
    return Column(v - kFirstColumnValue);
  }

 private:
  const std::string& Record() {
    if (record_.empty()) record_.append("record").append(*id_);
    return record_;
  }
  const std::string& Delete() {
    if (delete_.empty()) {
      delete_.append("<a href='javascript:;' onclick=\"if(confirm('您确定要删除这条记录吗?')){ajaxdel('")
          .append(script_)
          .append("?ajax=true&act=del&id=")
          .append(*id_)
          .append("','record")
          .append(*id_)
          .append("');}\"><font color=red>删!</font></a>");
    }
    return delete_;
  }
  const std::string& Column(size_t k) {
    if (!made_[k]) {
      const Variant& value = rows_.At(static_cast<int32_t>(k), row_);
      if (value.IsString()) {
        made_[k] = &value.Str();
      } else {
        columns_[k] = value.Text();
        made_[k] = &columns_[k];
      }
    }
    return *made_[k];
  }

  const VariantArray& rows_;
  const std::string& script_;
  int32_t row_ = 0;
  const std::string* id_ = nullptr;
  std::string record_, delete_;
  std::vector<std::string> columns_;
  std::vector<const std::string*> made_;  // null until made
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
  const std::vector<ListCellStep> steps = RowSteps(Field);
  const std::string page = lib.This_p.Text(), script = lib.This.Text(), key = lib.This_key.Text();
  const std::string key_url = HostServer().URLEncode(key), key_html = HostServer().HTMLEncode(key);
  // One placeholder after the other on the same text: a value put in by an earlier step is itself
  // open to the later ones, as the classic list filled them. The steps that are the same for
  // every row are done once on each template; the plan does the rest per row.
  ListCellText cell;
  std::vector<ListCellPlan> plans;
  plans.reserve(columns.size());
  for (const ListColumn& column : columns) {
    cell.Start(column.cell);
    cell.Fill("$p", page);
    cell.Fill("$keyx", key_url);
    cell.Fill("$key", key_html);
    cell.Fill("$this", script);
    plans.emplace_back(cell.text(), steps);
  }
  RowTexts row(rows, script, (steps.size() - kFirstColumnValue) / 2);
  auto value_of = [&](size_t v) -> const std::string& { return row.Value(v); };
  for (int32_t i = 0; i <= static_cast<int32_t>(last); ++i) {
    row.Start(i);
    out += "<tr id=\"record";
    out += row.id();
    out += "\">";
    for (size_t c = 0; c < columns.size(); ++c) {
      out += "<td";
      out += columns[c].attributes;
      out += ">";
      plans[c].AppendTo(out, value_of, cell);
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
