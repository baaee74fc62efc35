// Lib_Record: the HTML table of the fetched rows (Item, List).
#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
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

// The steps that are the same for every row, in the order List fills them; RequestValues holds
// their values in that order.
constexpr std::string_view kRequestPlaceholders[] = {"$p", "$keyx", "$key", "$this"};
using RequestValues = std::array<std::string, std::size(kRequestPlaceholders)>;

// The cell plans of a list and what they were made from. A site's list page writes the same
// list on every request, so each thread keeps the plans of the last list it wrote.
class ListLayout {
 public:
  static const ListLayout& For(const Variant& field, const std::vector<ListColumn>& columns,
                               const RequestValues& values) {
    thread_local ListLayout layout;
    std::string field_text = field.Text();
    if (!layout.made_ || field_text != layout.field_ || !layout.SameCells(columns) || !layout.SameValues(values)) {
      layout.Make(std::move(field_text), columns, values);
    }
    return layout;
  }

  size_t column_count() const { return (steps_.size() - kFirstColumnValue) / 2; }
  const ListCellPlan& plan(size_t c) const { return plans_[c]; }

 private:
  bool SameCells(const std::vector<ListColumn>& columns) const {
    if (columns.size() != cells_.size()) return false;
    for (size_t c = 0; c < columns.size(); ++c) {
      if (columns[c].cell != cells_[c]) return false;
    }
    return true;
  }
  // A step whose placeholder no template held changed nothing, and (the steps before it being
  // the same) would change nothing with another value either: only the values used count.
  bool SameValues(const RequestValues& values) const {
    for (size_t i = 0; i < values.size(); ++i) {
      if (used_[i] && values[i] != values_[i]) return false;
    }
    return true;
  }

  void Make(std::string field, const std::vector<ListColumn>& columns, const RequestValues& values) {
    made_ = false;
    plans_.clear();
    cells_.clear();
    used_.fill(false);
    steps_ = RowSteps(field);
    // One placeholder after the other on the same text: a value put in by an earlier step is
    // itself open to the later ones, as the classic list filled them. The steps that are the same
    // for every row are done here on each template; its plan does the rest per row.
    ListCellText cell;
    plans_.reserve(columns.size());
    for (const ListColumn& column : columns) {
      cell.Start(column.cell);
      for (size_t i = 0; i < values.size(); ++i) {
        if (cell.text().find(kRequestPlaceholders[i]) == std::string::npos) continue;
        used_[i] = true;
        cell.Fill(kRequestPlaceholders[i], values[i]);
      }
      plans_.emplace_back(cell.text(), steps_);
      cells_.push_back(column.cell);
    }
    field_ = std::move(field);
    values_ = values;
    made_ = true;
  }

  bool made_ = false;
  std::string field_;
  std::vector<std::string> cells_;
  RequestValues values_;
  std::array<bool, std::size(kRequestPlaceholders)> used_{};
  std::vector<ListCellStep> steps_;  // the plans point at them
  std::vector<ListCellPlan> plans_;
};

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
  std::string title = vTit.Text();
  if (title.find("$this") != std::string::npos) title = Replace(title, "$this", lib.This.Text());
  ThreadListState().columns.push_back({std::move(title), vVal.Text(), StyleAttributes(vStyle)});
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
  for (const ListColumn& column : columns) {
    out += "<th";
    out += column.attributes;
    out += ">";
    out += column.title;
    out += "</th>";
  }
  out += "</tr>";

  const VariantArray& rows = state.rows.Array();
  const std::string script = lib.This.Text(), key = lib.This_key.Text();
  const ListLayout& layout = ListLayout::For(
      Field, columns, {lib.This_p.Text(), HostServer().URLEncode(key), HostServer().HTMLEncode(key), script});
  ListCellText cell;
  RowTexts row(rows, script, layout.column_count());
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
      layout.plan(c).AppendTo(out, value_of, cell);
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
