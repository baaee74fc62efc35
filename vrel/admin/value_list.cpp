#include "vrel/admin/value_list.h"

#include "vrel/base/text.h"

namespace vrel {
namespace {

bool ChosenSingly(const std::string& value, const std::string& current) { return value == current; }

// `current` is a comma-separated list such as "a, B": spaces and case do not count.
bool ChosenAmong(const std::string& value, const std::string& current) {
  std::string among = "," + LCase(Replace(current, " ", "")) + ",";
  return among.find("," + LCase(value) + ",") != std::string::npos;
}

// The value stands in a single-quoted script string: a backslash would start an escape, an
// apostrophe would end the string.
std::string ScriptQuoted(const std::string& value) {
  return Replace(Replace(value, "\\", "\\\\"), "'", "\\'");
}

}  // namespace

std::vector<ValueListItem> ParseValueList(std::string_view list) {
  std::vector<ValueListItem> items;
  if (list.empty()) return items;
  for (std::string& item : Split(list, ";")) {
    if (item.find(':') == std::string::npos) {
      items.push_back({item, item, ""});
      continue;
    }
    std::vector<std::string> parts = Split(item, ":");
    ValueListItem parsed;
    parsed.label = parts[0];
    if (parts.size() > 1) parsed.value = parts[1];
    if (parts.size() > 2) parsed.colour = parts[2];
    items.push_back(std::move(parsed));
  }
  return items;
}

std::string ColourStyle(std::string_view colour) {
  if (colour.empty()) return "";
  if (colour.find(',') == std::string_view::npos) {
    return " style=\"background-color:" + std::string(colour) + ";\"";
  }
  std::vector<std::string> parts = Split(colour, ",");
  return " style=\"background-color:" + parts[0] + ";color:" + parts[1] + ";\"";
}

namespace Global_Form {

std::string Frm_Values(const Variant& name, const Variant& list, const Variant& current, ValuesMode mode) {
  const std::string field = name.Text();
  const std::string chosen = current.Text();
  std::string html;
  int index = 0;
  for (const ValueListItem& item : ParseValueList(list.Text())) {
    switch (mode) {
      case ValuesMode::QuickFill:
        html += "<a href=\"javascript:;\" onclick=\"$('" + field + "').value='" + ScriptQuoted(item.value) +
                "';\">[" + item.label + "]</a>";
        break;
      case ValuesMode::Select:
      case ValuesMode::MultiSelect: {
        bool selected =
            mode == ValuesMode::Select ? ChosenSingly(item.value, chosen) : ChosenAmong(item.value, chosen);
        html += "<option value=\"" + item.value + (selected ? "\" selected=\"selected\"" : "\"") +
                ColourStyle(item.colour) + ">" + item.label + "</option>";
        break;
      }
      case ValuesMode::Radio:
      case ValuesMode::Checkbox: {
        bool checked =
            mode == ValuesMode::Radio ? ChosenSingly(item.value, chosen) : ChosenAmong(item.value, chosen);
        std::string id = field + std::to_string(index);
        html += std::string(mode == ValuesMode::Radio ? "<input type=\"radio\" name=\""
                                                      : "<input type=\"checkbox\" name=\"") +
                field + "\" id=\"" + id + (checked ? "\" checked=\"checked\" value=\"" : "\" value=\"") +
                item.value + "\" /><label for=\"" + id + "\" class=\"setval\">" + item.label + "</label>";
        break;
      }
    }
    ++index;
  }
  return html;
}

}  // namespace Global_Form
}  // namespace vrel
