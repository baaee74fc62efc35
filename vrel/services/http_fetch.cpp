// FetchUrl, DecodeBytes and Lib's Geturl and Posturl.
#include "vrel/services/http_fetch.h"

#include <exception>
#include <mutex>
#include <optional>

#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/frame/host/component_registry.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/lib.h"
#include "vrel/frame/settings.h"
#include "vrel/services/file_path.h"
#include "vrel/services/stream.h"
#include "vrel/services/xmlhttp.h"

namespace vrel {

namespace {

// Used when neither the page nor the response names a character set, as the file members do.
constexpr const char* kDefaultCharset = "GB2312";

// The first failure is swallowed so that a second component can be tried; only when both fail does
// the page end. Callers therefore need no null check.
ObjectPtr CreateHttpComponent() {
  Settings& settings = ThreadSettings();
  try {
    return HostServer().CreateObject(settings.XmlHttp.Text());
  } catch (const std::exception&) {
  }
  std::string name = LCase(settings.XmlHttp.Text());
  // The new name is stored before the second try, so later calls that read these settings start
  // with it. "Microsoft.XMLHTTP" in any case gives the msxml2 name; every other value, an unknown
  // one included, gives "microsoft.xmlhttp".
  settings.XmlHttp = name == "microsoft.xmlhttp" ? kMsxml2XmlHttpProgId : "microsoft.xmlhttp";
  try {
    return HostServer().CreateObject(settings.XmlHttp.Text());
  } catch (const std::exception&) {
  }
  RequireCurrentLib().Die("Faild Geturl");
  return nullptr;  // not reached: Die ends the page
}

Variant Call(Object& object, std::string_view name, std::vector<Variant> args = {}) {
  return object.Invoke(name, CallKind::Method, args);
}

Variant Get(Object& object, std::string_view name) { return object.Invoke(name, CallKind::PropertyGet, {}); }

std::string ErrorText(const std::exception& e) {
  if (const auto* script = dynamic_cast<const ScriptError*>(&e)) return script->description();
  return e.what();
}

}  // namespace

void RegisterHttpComponents() {
  static std::once_flag once;
  std::call_once(once, [] {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    registry.Register(kXmlHttpProgId, [] { return std::make_shared<XmlHttp>(); });
    registry.Register(kMsxml2XmlHttpProgId, [] { return std::make_shared<XmlHttp>(); });
    // A stream component that is already registered is kept, unlike the two HTTP names, which are
    // registered without a check.
    if (!registry.Find(kStreamProgId)) registry.Register(kStreamProgId, [] { return std::make_shared<Stream>(); });
  });
}

std::string DecodeBytes(const Variant& bytes, std::string_view charset) {
  try {
    Stream stream;
    stream.Open();
    stream.Write(VariantBytes(bytes));
    // Back to the start before the switch to text: ADODB.Stream lets Type change only at position
    // 0, and ReadText must decode from the first byte.
    stream.Position(0);
    stream.Type(Stream::kText);
    stream.Charset(charset);
    return stream.ReadText(-1);
  } catch (const std::exception&) {
    return "";
  }
}

Variant FetchUrl(std::string_view url, std::string_view kind, std::string_view method) {
  RegisterHttpComponents();
  Lib& lib = RequireCurrentLib();
  // Called outside the try below, so a missing component ends the page instead of ending up in
  // Errmsg.
  ObjectPtr http = CreateHttpComponent();
  std::string lower_kind = LCase(kind);
  // Only the comparison uses the lower-cased word; the path handed to ResolvePath keeps its case.
  bool to_file = lower_kind != "xml" && lower_kind != "body" && lower_kind != "text" && lower_kind != "stream" &&
                 !lower_kind.empty();
  std::optional<std::string> error;
  // What a failed fetch returns: False for a file, "" for the other kinds. Each branch assigns
  // result as its last step, so an exception leaves this value in place.
  Variant result = to_file ? Variant(false) : Variant("");
  try {
    std::string target(url);
    if (LCase(method) == "post") {
      std::optional<std::string> body;
      // The split is at the first "?": "a.asp?x=1?y" posts "x=1?y" to "a.asp". A trailing "?"
      // gives an empty body that is still passed to send; without a "?" send gets no argument.
      if (size_t q = target.find('?'); q != std::string::npos) {
        body = target.substr(q + 1);
        target.resize(q);
      }
      Call(*http, "open", {Variant(std::string(method)), Variant(target), Variant(false)});
      Call(*http, "setRequestHeader", {Variant("Content-Type"), Variant("application/x-www-form-urlencoded")});
      if (body) {
        Call(*http, "send", {Variant(*body)});
      } else {
        Call(*http, "send");
      }
    } else {
      // The False asks for a synchronous request: send returns once the reply is complete, which
      // the property reads below depend on.
      Call(*http, "open", {Variant(std::string(method)), Variant(target), Variant(false)});
      Call(*http, "send");
    }
    if (lower_kind == "xml") {
      result = Get(*http, "responseXML");
    } else if (lower_kind == "body") {
      result = Get(*http, "responseBody");
    } else if (lower_kind == "text") {
      result = Get(*http, "responseText");
    } else if (lower_kind == "stream") {
      result = Get(*http, "responseStream");
    } else if (lower_kind.empty()) {
      std::string text = Get(*http, "responseText").Text();
      // Reg belongs to the current Lib, so this replaces the pattern it held before.
      lib.Reg->Pattern(kMetaCharsetPattern);
      std::vector<RegMatch> matches = lib.Reg->Execute(text);
      std::string charset;
      // For <meta charset="gbk"> the groups are "<meta", "charset=" and "gbk", so index 2 is the
      // name.
      if (!matches.empty() && matches[0].SubMatches.size() >= 3 && matches[0].SubMatches[2]) {
        charset = *matches[0].SubMatches[2];
      } else {
        // This is the response of the page being served, not a header of the fetched reply.
        charset = HostResponse().CharSet();
        if (charset.empty()) charset = kDefaultCharset;
      }
      charset = LCase(charset);
      // For other character sets the raw bytes are decoded afresh. DecodeBytes absorbs its own
      // errors, so an unknown name gives "" and leaves Errmsg empty.
      result = charset == "utf-8" ? Variant(text) : Variant(DecodeBytes(Get(*http, "responseBody"), charset));
    } else {
      Stream stream;
      stream.Type(Stream::kBinary);
      stream.Open();
      stream.Write(VariantBytes(Get(*http, "responseBody")));
      // Mode 2 overwrites an existing file, as in ADODB.Stream.
      stream.SaveToFile(ResolvePath(kind), 2);
      stream.Close();
      result = true;
    }
  } catch (const std::exception& e) {
    error = ErrorText(e);
    if (to_file) result = false;
  }
  http.reset();
  lib.Errmsg = error.value_or("");
  return result;
}

Variant Lib::Geturl(const Variant& vUrl, const Variant& vType) {
  return FetchUrl(vUrl.Text(), vType.Text(), "GET");
}

Variant Lib::Posturl(const Variant& vUrl, const Variant& vType) {
  return FetchUrl(vUrl.Text(), vType.Text(), "POST");
}

}  // namespace vrel
