/*
 * Builds button tags and a script element as strings and returns them, writing nothing to the
 * response itself. The three button builders differ only in the opening text and default class
 * they hand to ButtonText. All four need a current Lib, even when the text holds no "$this".
 */
#include "vrel/admin/form_buttons.h"

#include "vrel/base/text.h"
#include "vrel/frame/lib.h"

namespace vrel::Global_Form {
namespace {

std::string ButtonText(const char* opening, const char* default_class, const Variant& vValue,
                       const Variant& vOther) {
  const std::string page = RequireCurrentLib().This.Text();
  std::string other = vOther.Text();
  if (other.find("$this") != std::string::npos) other = Replace(other, "$this", page);
  // The opening text stops inside the value attribute, so the quote added after the caption closes
  // it.
  std::string html = opening;
  html += vValue.Text();
  html += '"';
  if (!other.empty()) {
    html += ' ';
    html += other;
  }
  // Only the exact text "class=" counts, in any case: "class =" is not seen.
  if (LCase(other).find("class=") == std::string::npos) html += default_class;
  html += " />";
  return html;
}

}  // namespace

std::string Frm_Submit(const Variant& vValue, const Variant& vOther) {
  return ButtonText("<input type=\"submit\" value=\"", " class=\"submit\"", vValue, vOther);
}

std::string Frm_Button(const Variant& vValue, const Variant& vOther) {
  return ButtonText("<input type=\"button\" value=\"", " class=\"button\"", vValue, vOther);
}

std::string Frm_Reset(const Variant& vValue, const Variant& vOther) {
  return ButtonText("<input type=\"reset\" value=\"", " class=\"button\"", vValue, vOther);
}

std::string Frm_Js(const Variant& vStr) {
  // The "?" belongs to the pattern, so script text such as "$this.value" stays unchanged.
  return "<script>" + Replace(vStr.Text(), "$this?", RequireCurrentLib().This.Text() + "?") + "</script>";
}

}  // namespace vrel::Global_Form
