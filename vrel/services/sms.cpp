// BuildSmsRequest and Lib's SMS.
#include "vrel/services/sms.h"

#include <mutex>

#include "vrel/base/charset.h"
#include "vrel/base/date_value.h"
#include "vrel/base/text.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/lib.h"
#include "vrel/frame/settings.h"
#include "vrel/services/http_fetch.h"
#include "vrel/text/md5.h"

namespace vrel {

namespace {

constexpr const char* kQueryTemplate =
    "?id=$id&username=$username&sendnum=$sendnum&content=$content&sendtiming=$sendtiming&sendtime=$sendtime"
    "&reserve=$reserve&md5string=$md5string";

// Guards the string behind GatewayDefault, which request threads may read while
// SetDefaultSmsGateway replaces it.
std::mutex gateway_mutex;
// The string is created on first use and handed out by reference, so a caller must hold
// gateway_mutex for as long as it uses the result.
std::string& GatewayDefault() {
  static std::string base = std::string("http://") + kProductHost;
  return base;
}

// Encodes in two steps: the UTF-8 text is first converted to charset, then each resulting byte
// outside the unreserved ASCII set becomes "%XX". The same character therefore differs by charset:
// "中" gives "%D6%D0" in GBK and "%E4%B8%AD" in UTF-8. A space becomes "%20", not "+".
std::string EscapeQueryValue(std::string_view text, std::string_view charset) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string bytes = FromUtf8(text, charset);
  std::string out;
  for (unsigned char c : bytes) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string GatewayAddress() {
  std::string base = Trim(ThreadSettings().SmsUrl.Text());
  if (base.empty()) base = DefaultSmsGateway();
  if (LCase(base).ends_with(LCase(kSmsGatewayPath))) return base;
  while (base.ends_with("/")) base.pop_back();
  return base + kSmsGatewayPath;
}

}  // namespace

void SetDefaultSmsGateway(std::string base) {
  std::lock_guard lock(gateway_mutex);
  GatewayDefault() = std::move(base);
}

// Returns a copy made under the lock, so the caller's string is not affected by a later change of
// the default.
std::string DefaultSmsGateway() {
  std::lock_guard lock(gateway_mutex);
  return GatewayDefault();
}

std::string BuildSmsRequest(const Variant& sendNum, const Variant& content, const Variant& sendTime) {
  const Settings& settings = ThreadSettings();
  std::string stamp = FormatDateText(Now());
  // With the separators removed, "2009-10-05 08:03:09" becomes "20091005080309"; id is the user
  // name followed by this stamp.
  for (const char* drop : {":", " ", "-"}) stamp = Replace(stamp, drop, "");
  std::string user = settings.SmsUser.Text();
  std::string id = user + stamp;
  std::string key = settings.SmsKey.Text();
  std::string reserve = "Vrelpad";
  std::string timing;
  std::string time;
  // Text that is not a date is treated like an empty time: the flag is "0" and the current time is
  // sent.
  if (!sendTime.Text().empty() && sendTime.IsDate()) {
    timing = "1";
    time = Variant::Date(sendTime.ToDate()).Text();
  } else {
    timing = "0";
    time = Variant::Date(Now()).Text();
  }
  std::string number = sendNum.Text();
  std::string message = content.Text();
  // The digest is taken over the plain values, before any conversion or escaping, and their order
  // is part of the result. reserve is sent but does not enter it.
  std::string digest = MD5Hex(id + user + key + number + message + timing + time, 32);

  std::string charset = HostObjectsAttached() ? HostResponse().CharSet() : "";
  if (charset.empty() || !IsKnownCharset(charset)) charset = "gbk";
  std::string request = GatewayAddress() + kQueryTemplate;
  const std::pair<const char*, const std::string*> values[] = {
      {"$id", &id},         {"$username", &user},   {"$sendnum", &number}, {"$content", &message},
      {"$sendtiming", &timing}, {"$sendtime", &time}, {"$reserve", &reserve}, {"$md5string", &digest}};
  // One placeholder at a time, each replaced once where the template has it: an escaped value
  // holds no "$", so it cannot be taken for a later placeholder.
  for (const auto& [placeholder, value] : values) {
    // The search starts at the first "?", so a "$" in the address before the query is left alone.
    size_t at = request.find(placeholder, request.find('?'));
    if (at != std::string::npos) request.replace(at, std::string_view(placeholder).size(), EscapeQueryValue(*value, charset));
  }
  return request;
}

Variant Lib::SMS(const Variant& vSendNum, const Variant& vContent, const Variant& vSendTime) {
  std::string request = BuildSmsRequest(vSendNum, vContent, vSendTime);
  Variant reply = FetchUrl(request, "", "GET");
  // A reply that is not a string counts as a failure, as does text without the success phrase.
  return Variant(reply.Type() == VarType::String && reply.Str().find(kSmsSuccessText) != std::string::npos);
}

}  // namespace vrel
