// Lib members that write to the page, end it, send the browser elsewhere, and small helpers.
#include <cmath>

#include "vrel/base/ansi.h"
#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/base/utf8.h"
#include "vrel/data/shared_connection.h"
#include "vrel/frame/clock.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/lib.h"
#include "vrel/frame/number_format.h"

namespace vrel {
namespace {

long QueryCount(const Variant& data_querys) {
  try {
    return data_querys.IsNumeric() ? static_cast<long>(data_querys.ToDouble()) : 0;
  } catch (const ScriptError&) {
    return 0;
  }
}

// Closing the shared connection when a page ends never reports an error.
void CloseAndReleaseConnection(const Variant& data_querys) {
  if (QueryCount(data_querys) <= 0) return;
  CloseSharedConnectionIfUsed(QueryCount(data_querys));
  ReleaseSharedConnection();
}

// A return address taken from the request may only lead within the site: no scheme, no "//" or
// "\\" (nor their mixed forms) that browsers read as another host, no control characters.
bool IsSiteRelative(const std::string& address) {
  if (address.size() >= 2 && (address[0] == '/' || address[0] == '\\') &&
      (address[1] == '/' || address[1] == '\\')) {
    return false;
  }
  for (unsigned char c : address) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  size_t end = address.find_first_of("/?#");
  return address.substr(0, end).find(':') == std::string::npos;
}

// The address of the timed script stands inside a quoted string within a quoted string: characters
// that could close either, or the script element, are written as %XX, which browsers read back.
std::string ScriptSafeAddress(const std::string& address) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : address) {
    if (c < 0x21 || c == 0x7f || c == '\'' || c == '"' || c == '\\' || c == '<' || c == '>') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

void Lib::ECHO(const Variant& vStr, const Variant& vBr) {
  Response& response = HostResponse();
  response.Write(Replace(vStr.Text(), "$this", This.Text()));
  if (vBr.ToBool()) response.Write("<br />");
  ThrowIfPageEnded();
}

void Lib::Br() {
  HostResponse().Write("<br />");
  ThrowIfPageEnded();
}

void Lib::Die(const Variant& vStr) {
  Response& response = HostResponse();
  response.Write(Replace(vStr.Text(), "$this", This.Text()));
  CloseAndReleaseConnection(DataQuerys);
  response.End();
  throw PageEnd{};
}

void Lib::Go(const Variant& vUrl, const Variant& vJsTime) {
  Response& response = HostResponse();
  std::string address = Replace(Replace(vUrl.Text(), "$this", This.Text()), "$p", This_p.Text());
  if (!address.empty() && address.front() == '?') address = This.Text() + address;
  if (address.empty()) {
    std::string back = This_url.Text();
    address = !back.empty() && IsSiteRelative(back) ? back : This.Text();
  }
  if (vJsTime.IsEmpty() || vJsTime.ToDouble() == 0) {
    CloseAndReleaseConnection(DataQuerys);
    response.Redirect(address);
    response.End();
    throw PageEnd{};
  }
  response.Write("<script>setTimeout(\"location.href='" + ScriptSafeAddress(address) + "';\"," +
                 Variant(vJsTime.ToDouble()).ToString() + ");</script>");
  ThrowIfPageEnded();
}

void Lib::Alert(const Variant& vStr, const Variant& vUrl) {
  std::string message = Replace(vStr.Text(), "\"", "\\\"");
  std::string script;
  if (vUrl.Text().empty()) {
    script = "<script>alert(\"" + message + "\");javascript:history.go(-1);</script>";
  } else {
    std::string address = Replace(vUrl.Text(), "$this", This.Text());
    script = "<script>alert(\"" + message + "\");location.href='" + address + "'</script>";
  }
  Die(script);
}

Variant Lib::RunTime(const Variant& vShowEnd) {
  float elapsed = SecondsSinceMidnight() - static_cast<float>(ScriptStart.ToDouble());
  // The clock starts again at midnight; a page running across it would show a negative time.
  if (elapsed < 0) elapsed += 86400.0f;
  std::string text = "Processed in " + FormatNumber(elapsed, 5) + " second(s), " + DataQuerys.Text() +
                     " queries.";
  if (vShowEnd.ToBool()) text = "<div class=\"footer\">" + text + "</div>";
  return text;
}

Variant Lib::IIF(const Variant& vA, const Variant& vB, const Variant& vC) {
  if (vA.IsNull()) return vC;
  return vA.ToBool() ? vB : vC;
}

bool Lib::IsNum(const Variant& vStr) {
  if (!vStr.IsNumeric()) return false;
  std::string text = vStr.Text();
  return text.find(',') == std::string::npos && text.find('+') == std::string::npos;
}

Variant Lib::GetIP() {
  std::string address = HostRequest().ServerVariables("Http_X_Forwarded_For");
  if (address.empty()) address = HostRequest().ServerVariables("Remote_Addr");
  return Left(Replace(address, "'", ""), 25);
}

Variant Lib::StrLen(const Variant& vStr, const Variant& vNum, const Variant& vExt) {
  if (!IsNum(vNum)) return vStr;
  int32_t limit = vNum.ToLong();
  std::string text = vStr.ToString();
  // Widths are counted in 16-bit integers, as the classic code did: past 32,767 is an overflow.
  if (Len(text) > 32767) Raise(err::kOverflow);
  int width = 0;
  size_t offset = 0;
  while (offset < text.size()) {
    char32_t c = utf8::Next(text, offset);
    width += CharWidth(c);
    if (width > 32767) Raise(err::kOverflow);
    if (limit > 0 && width >= limit) return text.substr(0, offset) + vExt.Text();
  }
  if (limit == 0) return Variant(static_cast<int16_t>(width));
  return vStr;
}

}  // namespace vrel
