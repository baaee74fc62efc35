/*
 * Collects the settings of one editor instance and turns them into HTML. Init comes first, since
 * it sets the defaults and creates the dictionary that Config fills and GetConfigFieldString
 * reads. Create then asks IsCompatible about the request's browser and writes either the editor
 * frame with its hidden fields or a plain text area. The toolbar and the extra configuration
 * matter only for the frame.
 */
#include "vrel/admin/lib_fck.h"

#include <optional>
#include <vector>

#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/base/variant_array.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/settings.h"
#include "vrel/services/dictionary.h"

namespace vrel {
namespace {

// A version or build number read from the user agent, rounded (halves to even) into [low, high].
// The agent text comes from the browser: a part that is not a number, or is out of range, means the
// browser is not one the editor knows, never an error for the page.
std::optional<double> WholeNumberIn(const Variant& text, double low, double high) {
  if (!text.IsNumeric()) return std::nullopt;
  double value = RoundHalfEven(text.ToDouble());
  // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
  if (!(value >= low && value <= high)) return std::nullopt;
  return value;
}

ObjectPtr RequireObject(const Variant& value) {
  ObjectPtr object = value.ToObject();
  // Raises a script error here, so callers can use the result without testing for null.
  if (!object) Raise(err::kObjectRequired);
  return object;
}

// Width or height as CSS: a percentage stays, anything else counts in pixels.
std::string CssLength(const Variant& value) {
  // Example: "100%" is kept, while "200" becomes "200px".
  std::string text = value.Text();
  return text.find('%') != std::string::npos ? text : text + "px";
}

}  // namespace

void Lib_Fck::Init() {
  sBasePath = ThreadSettings().Src.Text() + "/fckeditor/";
  sWidth = "100%";
  sHeight = "200";
  sToolbarSet = "Default";
  sValue = "";
  RegisterDictionaryComponent();
  oConfig = HostServer().CreateObject(kDictionaryProgId);
}

void Lib_Fck::Value(const Variant& value) {
  sValue = value.IsEmpty() || value.IsNull() ? Variant("") : value;
}

void Lib_Fck::Config(const Variant& ConfigKey, const Variant& ConfigValue) {
  std::vector<Variant> args = {ConfigKey, ConfigValue};
  RequireObject(oConfig)->Invoke("Add", CallKind::Method, args);
}

Variant Lib_Fck::Create(Variant& instanceName) {
  const std::string name = instanceName.Text();
  const std::string src = ThreadSettings().Src.Text();
  Server& server = HostServer();
  std::string html = "<div>";
  if (IsCompatible()) {
    std::string page =
        HostRequest().QueryString("fcksource") == "true" ? "fckeditor.original.html" : "fckeditor.html";
    std::string address = src + "fckeditor/editor/" + page + "?InstanceName=" + name;
    std::string toolbar = sToolbarSet.Text();
    // Written as "&amp;" because the address ends up inside the src attribute, where the browser
    // turns it back into "&".
    if (!toolbar.empty()) address += "&amp;Toolbar=" + toolbar;
    html += "<input type=\"hidden\" id=\"" + name + "\" name=\"" + name + "\" value=\"" +
            server.HTMLEncode(sValue.Text()) + "\" style=\"display:none\" />";
    // This field has an id but no name, so the browser does not submit it with the form.
    html += "<input type=\"hidden\" id=\"" + name + "___Config\" value=\"" + GetConfigFieldString().Text() +
            "\" style=\"display:none\" />";
    html += "<iframe id=\"" + name + "___Frame\" src=\"" + address + "\" width=\"" + sWidth.Text() +
            "\" height=\"" + sHeight.Text() + "\" frameborder=\"0\" scrolling=\"no\"></iframe>";
  } else {
    html += "<textarea name=\"" + name + "\" rows=\"4\" cols=\"40\" style=\"width: " + CssLength(sWidth) +
            "; height: " + CssLength(sHeight) + "\">" + server.HTMLEncode(sValue.Text()) + "</textarea>";
  }
  html += "</div>";
  return html;
}

bool Lib_Fck::IsCompatible() {
  const std::string agent = HostRequest().ServerVariables("HTTP_USER_AGENT");
  if (int64_t msie = InStr(agent, "MSIE");
      msie > 0 && InStr(agent, "mac") == 0 && InStr(agent, "Opera") == 0) {
    // Skips the five characters of "MSIE " and takes three, such as "6.0". Rounding comes before
    // the comparison: "5.5" becomes 6 and passes, while "5.0" stays 5 and fails.
    Variant version = Mid(agent, msie + 5, 3);
    auto number = WholeNumberIn(ToNumericFormat(version), -32768, 32767);
    return number && *number >= 5.5;
  }
  if (int64_t gecko = InStr(agent, "Gecko/"); gecko > 0) {
    // The eight characters after "Gecko/" are a build date in year, month, day order, so comparing
    // them as a number compares the dates.
    auto build = WholeNumberIn(Variant(Mid(agent, gecko + 6, 8)), -2147483648.0, 2147483647.0);
    return build && *build >= 20030210;
  }
  return false;
}

Variant Lib_Fck::ToNumericFormat(Variant& numberStr) {
  // Finds the decimal separator by asking whether "5.5" counts as a number; if so, "5,5" is
  // returned as "5.5".
  if (Variant("5.5").IsNumeric()) return Replace(numberStr.Text(), ",", ".");
  return Replace(numberStr.Text(), ".", ",");
}

Variant Lib_Fck::GetConfigFieldString() {
  ObjectPtr config = RequireObject(oConfig);
  Variant keys = config->Invoke("Keys", CallKind::Method, {});
  std::string text;
  bool first = true;
  for (const Variant& key : keys.Array().Elements()) {
    std::vector<Variant> args = {key};
    // EncodeConfig takes a non-const reference, so the const key needs a copy.
    Variant name = key;
    Variant value = config->Invoke("Item", CallKind::PropertyGet, args);
    if (!first) text += "&amp;";
    first = false;
    text += EncodeConfig(name).Text() + "=" + EncodeConfig(value).Text();
  }
  return text;
}

Variant Lib_Fck::EncodeConfig(Variant& valueToEncode) {
  if (valueToEncode.IsBoolean()) return valueToEncode.ToBool() ? "True" : "False";
  // No replacement adds a character that a later one looks for, so nothing is encoded twice: a=b&c
  // becomes a%3Db%26c.
  std::string text = Replace(valueToEncode.Text(), "&", "%26");
  text = Replace(text, "=", "%3D");
  return Replace(text, "\"", "%22");
}

}  // namespace vrel
