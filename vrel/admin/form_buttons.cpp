#include "vrel/admin/form_buttons.h"

#include "vrel/base/text.h"
#include "vrel/frame/lib.h"

namespace vrel::Global_Form {
namespace {

std::string ButtonText(const char* opening, const char* default_class, const Variant& vValue,
                       const Variant& vOther) {
  std::string other = Replace(vOther.Text(), "$this", RequireCurrentLib().This.Text());
  if (!other.empty()) other = " " + other;
  // Only the exact text "class=" counts, in any case: "class =" is not seen.
  if (LCase(other).find("class=") == std::string::npos) other += default_class;
  return opening + vValue.Text() + "\"" + other + " />";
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
  return "<script>" + Replace(vStr.Text(), "$this?", RequireCurrentLib().This.Text() + "?") + "</script>";
}

}  // namespace vrel::Global_Form
