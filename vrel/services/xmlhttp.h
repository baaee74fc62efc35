// XmlHttp: the HTTP client component ("Microsoft.XMLHTTP", "msxml2.xmlhttp") on libcurl.
//
//   auto http = std::make_shared<XmlHttp>();
//   http->Open("POST", "http://127.0.0.1:8080/form", false);
//   http->SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
//   http->Send("a=1&b=2");
//   std::string bytes = http->ResponseBody();     // exactly the bytes received
//
// Requests are always synchronous (an asynchronous Open is run synchronously too). Only http and
// https are fetched; TLS certificates and host names are verified; at most 10 redirects are
// followed; a connection must open within 15 seconds and the whole exchange end within 60; a body
// larger than 64 MB is refused. A transport failure raises ScriptError with the classic number of
// the original component and a description saying what failed. The status code is not an error.
// responseText decodes in the charset of the Content-Type header, else by byte-order mark, else
// as UTF-8 (what the original component does, which garbles an undeclared GB2312 page).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vrel/base/object.h"
#include "vrel/base/variant.h"

namespace vrel {

inline constexpr const char* kXmlHttpProgId = "Microsoft.XMLHTTP";
inline constexpr const char* kMsxml2XmlHttpProgId = "msxml2.xmlhttp";

// The classic error numbers of the component.
inline constexpr int kXmlHttpResourceNotFound = -2146697211;  // host or connection failure
inline constexpr int kXmlHttpUninitialized = -1072896750;     // Send before Open, results before Send

class XmlHttp : public Object {
 public:
  std::string TypeName() const override { return "IXMLHTTPRequest"; }
  // open, setRequestHeader, send, abort, getResponseHeader, getAllResponseHeaders (methods);
  // readyState, status, statusText, responseBody, responseText, responseXML, responseStream.
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override;

  void Open(std::string_view method, std::string_view url, bool async = false);
  void SetRequestHeader(std::string_view name, std::string_view value);
  // Sends the request with `body` (bytes; none for an empty body).
  void Send(std::string_view body = "");

  int ReadyState() const { return ready_state_; }
  int Status() const;
  const std::string& StatusText() const;
  const std::string& ResponseBody() const;
  std::string ResponseText() const;
  std::string ResponseHeader(std::string_view name) const;
  // The charset parameter of the Content-Type header, or "".
  std::string ResponseCharset() const;

 private:
  void RequireResponse() const;

  std::string method_;
  std::string url_;
  std::vector<std::pair<std::string, std::string>> request_headers_;
  int ready_state_ = 0;
  int status_ = 0;
  std::string status_text_;
  std::vector<std::pair<std::string, std::string>> response_headers_;
  std::string body_;
};

}  // namespace vrel
