/*
 * Turns field settings into HTML fragments and returns them as strings. The input, date and
 * password builders share TextField and differ only in the constant that describes their kind.
 * Select, checkbox and radio leave their options to Frm_Values, choosing its output by mode.
 * Frm_Init stands apart, as it reads the current Lib to work out where the form posts.
 */
#include "vrel/admin/form_fields.h"

#include "vrel/admin/value_list.h"
#include "vrel/base/text.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/lib.h"

namespace vrel::Global_Form {
namespace {

std::string Escaped(const Variant& value) { return HostServer().HTMLEncode(value.Text()); }

// Widths and heights are written in their text form; one that is empty or not a number takes the
// default, which also keeps the style attribute closed.
std::string SizeOr(const Variant& size, int fallback) {
  std::string text = size.Text();
  if (text.empty() || !size.IsNumeric()) return std::to_string(fallback);
  return text;
}

// What sets one kind of text field apart: the tag up to the name, the text right after the width
// number, and how a numeric value list is read.
struct TextInput {
  const char* opening;
  // Starts with "px;" because it directly follows the bare width, and also closes the style
  // attribute and the tag.
  const char* tail;
  bool numeric_list_is_width;
};

constexpr TextInput kInput = {"<input type=\"text\" name=\"", "px;\" />", true};
constexpr TextInput kDate = {"<input type=\"text\" name=\"", "px;\" onclick=\"datecontrol(this);\" />", true};
constexpr TextInput kPassword = {"<input type=\"password\" name=\"", "px;\" />", false};

std::string TextField(const TextInput& kind, const Variant& vName, const Variant& vValue,
                      const Variant& vValues, const Variant& vWidth) {
  // Example: vValues 150 with vWidth 300 gives kInput a width of 150px and no list, while
  // kPassword gets 300px and a one-item list. An empty vValues is ruled out first, so vWidth then
  // applies.
  const bool list_is_width = kind.numeric_list_is_width && !vValues.Text().empty() && vValues.IsNumeric();
  const Variant& width = list_is_width ? vValues : vWidth;
  const bool has_list = !list_is_width && !vValues.Text().empty();
  const std::string name = vName.Text();
  std::string html = kind.opening;
  html += name;
  html += "\" id=\"";
  html += name;
  html += "\" value=\"";
  html += Escaped(vValue);
  html += "\" style=\"width:";
  html += SizeOr(width, 200);
  html += kind.tail;
  if (has_list) {
    html += "<span class=\"values\" id=\"values_";
    html += name;
    html += "\">";
    // Passes "" in the place where the select, checkbox and radio builders pass the current value.
    html += Frm_Values(vName, vValues, "", ValuesMode::QuickFill);
    html += "</span>";
  }
  return html;
}

}  // namespace

std::string Frm_Init(const Variant& vAction, const Variant& vID) {
  Lib& lib = RequireCurrentLib();
  std::string id = vID.Text();
  if (id.empty()) id = "frm";
  const std::string page = lib.This.Text();
  std::string action = vAction.Text();
  // Runs before the tests below, so they see the final text. For the page "/a.asp", both
  // "$this?act=del" and "?act=del" end up as "/a.asp?act=del".
  if (action.find("$this") != std::string::npos) action = Replace(action, "$this", page);
  if (action.empty()) {
    // The key is URL-encoded so that an "&" or "=" inside it cannot split the query.
    action = page + "?act=up&id=" + lib.This_id.Text() + "&p=" + lib.This_p.Text() +
             "&key=" + HostServer().URLEncode(lib.This_key.Text());
  } else if (action.front() == '?') {
    action = page + action;
  }
  std::string html = "<form id=\"";
  html += id;
  html += "\" name=\"";
  html += id;
  html += "\" method=\"post\" action=\"";
  html += action;
  html += "\">";
  return html;
}

std::string Frm_Term() { return "</form>"; }

std::string Frm_Label(const Variant& vLabel, const Variant& vHelp, const Variant& vID) {
  std::string help = vHelp.Text();
  std::string id = vID.Text();
  // A help text "_title" yields id="_title" and replaces whatever vID held. Clearing the help then
  // keeps the span below from being written.
  if (!help.empty() && help.front() == '_') {
    id = help;
    help.clear();
  }
  std::string html = "<label class=\"inline\"";
  if (!id.empty()) {
    html += " id=\"";
    html += id;
    html += "\"";
  }
  html += ">";
  html += vLabel.Text();
  if (!help.empty()) {
    if (id.empty()) {
      html += "<span>";
    } else {
      // The help span takes its id from the label's, so label "price" has its help in
      // "price_help".
      html += "<span id=\"";
      html += id;
      html += "_help\">";
    }
    html += help;
    html += "</span>";
  }
  html += "</label>";
  return html;
}

std::string Frm_Hidden(const Variant& vName, const Variant& vValue) {
  const std::string name = vName.Text();
  return "<input type=\"hidden\" name=\"" + name + "\" id=\"" + name + "\" value=\"" + Escaped(vValue) +
         "\" />";
}

std::string Frm_Input(const Variant& vName, const Variant& vValue, const Variant& vValues,
                      const Variant& vWidth) {
  return TextField(kInput, vName, vValue, vValues, vWidth);
}

std::string Frm_Date(const Variant& vName, const Variant& vValue, const Variant& vValues,
                     const Variant& vWidth) {
  return TextField(kDate, vName, vValue, vValues, vWidth);
}

std::string Frm_PassWord(const Variant& vName, const Variant& vValue, const Variant& vValues,
                         const Variant& vWidth) {
  return TextField(kPassword, vName, vValue, vValues, vWidth);
}

std::string Frm_TextArea(const Variant& vName, const Variant& vValue, const Variant& vWidth,
                         const Variant& vHeight) {
  const std::string name = vName.Text();
  // Resolved once because it is used twice: as the starting height and as the limit in the script,
  // so the area grows only when its content is taller than it started.
  const std::string height = SizeOr(vHeight, 80);
  return "<textarea name=\"" + name + "\" id=\"" + name + "\" style=\"width:" + SizeOr(vWidth, 400) +
         "px;height:" + height + "px;\" onpropertychange=\"if(this.scrollHeight>" + height +
         "){this.style.posHeight=this.scrollHeight}\">" + Escaped(vValue) + "</textarea>";
}

std::string Frm_Select(const Variant& vName, const Variant& vValue, const Variant& vValues,
                       const Variant& vSize) {
  const Variant& list = vValues.Text().empty() ? vValue : vValues;
  // The select modes receive the current value already HTML-encoded, whereas Frm_Checkbox and
  // Frm_Radio pass theirs as given.
  const Variant current = Escaped(vValue);
  const std::string name = vName.Text();
  // The size decides the kind of list, not only its height: even a size of 1 gives a multiple
  // selection.
  if (Equals(vSize, 0)) {
    return "<select name=\"" + name + "\" id=\"" + name + "\">" +
           Frm_Values(vName, list, current, ValuesMode::Select) + "</select>";
  }
  return "<select name=\"" + name + "\" id=\"" + name + "\" size=\"" + vSize.Text() + "\" multiple>" +
         Frm_Values(vName, list, current, ValuesMode::MultiSelect) + "</select>";
}

std::string Frm_Checkbox(const Variant& vName, const Variant& vValue, const Variant& vValues) {
  // Frm_Values takes the list before the current value, the reverse of this function's order.
  return Frm_Values(vName, vValues, vValue, ValuesMode::Checkbox);
}

std::string Frm_Radio(const Variant& vName, const Variant& vValue, const Variant& vValues) {
  return Frm_Values(vName, vValues, vValue, ValuesMode::Radio);
}

}  // namespace vrel::Global_Form
