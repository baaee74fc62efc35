/*
 * Runs an HTTP request through libcurl and keeps the whole reply in memory for script code to
 * read. Open stores the method and address and discards the previous exchange, SetRequestHeader
 * collects header lines, and Send blocks until the transfer ends, while OnBody and OnHeader fill
 * the object's own fields. The ready state enforces this order: headers and Send need state 1, and
 * the main response accessors need state 4, which only a completed Send sets. The body stays as
 * bytes until ResponseText decodes it.
 */
#include "vrel/services/xmlhttp.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "vrel/base/charset.h"
#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/services/stream.h"
#include "vrel/services/xmlhttp_document.h"

namespace vrel {

namespace {

constexpr long kMaxRedirects = 10;
constexpr long kConnectTimeoutSeconds = 15;
// Limits the whole transfer, including the time spent connecting and following redirects.
constexpr long kTimeoutSeconds = 60;
// 64 shifted left by 20 is 67,108,864 bytes. The error text in Send names this limit in words, so
// change both together.
constexpr size_t kMaxBodyBytes = 64u << 20;

// Passed to both callbacks as their user pointer. The pointers refer to fields of the XmlHttp
// being sent, so the callbacks write straight into it and own nothing.
struct Exchange {
  std::string* body;
  std::vector<std::pair<std::string, std::string>>* headers;
  std::string* status_text;
  bool too_large = false;
};

// libcurl calls this for each piece of the body; the data is not null-terminated. Returning
// anything but the number of bytes received makes libcurl fail the transfer, and too_large lets
// Send tell that case from other write errors.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  size_t n = size * count;
  if (exchange->body->size() + n > kMaxBodyBytes) {
    exchange->too_large = true;
    return 0;  // aborts the transfer
  }
  exchange->body->append(data, n);
  return n;
}

// libcurl calls this once for each complete header line, the status line and the closing blank
// line included. The blank line has no colon and is passed over.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  size_t n = size * count;
  std::string_view line(data, n);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    // A new response (after a redirect or a 100 Continue): its headers replace the earlier ones.
    exchange->headers->clear();
    // The reason phrase is what follows the second space: "HTTP/1.1 404 Not Found" gives "Not
    // Found". A status line without a phrase gives an empty text.
    size_t first = line.find(' ');
    size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    *exchange->status_text = second == std::string_view::npos ? "" : std::string(line.substr(second + 1));
  } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
    exchange->headers->emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  }
  return n;
}

// libcurl's global set-up has to happen once per process before any handle is used; call_once also
// makes threads that arrive together wait for it to finish.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* s) const { curl_slist_free_all(s); }
};

}  // namespace

// Makes the object ready for a new request, so one object can serve several in turn. The address
// is not examined here; a bad one shows up as an error from Send. The asynchronous flag is
// ignored, since Send always waits.
void XmlHttp::Open(std::string_view method, std::string_view url, bool /*async*/) {
  if (Trim(method).empty()) Raise(err::kInvalidCall, "The method of the request is empty");
  method_ = UCase(Trim(method));
  url_ = Trim(url);
  request_headers_.clear();
  response_headers_.clear();
  body_.clear();
  status_ = 0;
  status_text_.clear();
  ready_state_ = 1;
}

void XmlHttp::SetRequestHeader(std::string_view name, std::string_view value) {
  if (ready_state_ != 1) Raise(kXmlHttpUninitialized, "The object must be opened before a header is set");
  // A line break would let one value start another header line, and a colon in the name would move
  // the point where name and value divide.
  if (name.find_first_of("\r\n:") != std::string_view::npos || value.find_first_of("\r\n") != std::string_view::npos) {
    Raise(err::kInvalidCall, "A request header may not contain a line break");
  }
  request_headers_.emplace_back(name, value);
}

// Builds a fresh curl handle for each call, so no option carries over from an earlier request; the
// two unique_ptr objects free the handle and the header list on the error paths too.
void XmlHttp::Send(std::string_view body) {
  if (ready_state_ != 1) Raise(kXmlHttpUninitialized, "The object must be opened before it is sent");
  GlobalInit();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) Raise(err::kOutOfMemory);
  CURL* c = curl.get();
  char error[CURL_ERROR_SIZE] = {0};
  Exchange exchange{&body_, &response_headers_, &status_text_};
  std::unique_ptr<curl_slist, SlistDeleter> headers;
  for (const auto& [name, value] : request_headers_) {
    std::string line = name + ": " + value;
    // Append returns the head of the list, normally the same pointer as before, or null with the
    // old list intact. The old pointer is therefore released only after the check; resetting
    // without the release would free the list that is still in use.
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (!grown) Raise(err::kOutOfMemory);
    (void)headers.release();
    headers.reset(grown);
  }
  curl_easy_setopt(c, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // Applies the same restriction to redirect targets, so a server cannot lead the request to
  // another kind of address such as "file:".
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Keeps libcurl from using signals for its timeouts, which would disturb a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, kTimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 demands that the certificate match the host name; together with the peer check, a
  // mismatch ends in the error branch below.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)");
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &exchange);
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  if (method_ == "GET") {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else if (method_ == "HEAD") {
    // Tells libcurl not to expect a body, which a HEAD reply does not carry even when it states a
    // length.
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  } else {
    // Other methods, PUT for example, are sent like a POST with only the method word exchanged. A
    // body given with GET or HEAD is not sent.
    if (method_ != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method_.c_str());
    // The size must be set before COPYPOSTFIELDS, which copies the data at once. Without it
    // libcurl would look for a terminating zero, which a string_view need not have and which
    // binary data may contain early.
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, body.data());
    // A POST that meets a 301/302/303 stays a POST, as the original component keeps it.
    if (method_ == "POST") curl_easy_setopt(c, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
  }
  CURLcode rc = curl_easy_perform(c);
  // Only a failed transfer counts as an error here. A reply of 404 or 500 is a completed exchange,
  // and the caller sees it through Status.
  if (rc != CURLE_OK) {
    // The address and request headers are kept and the state stays 1, so Send may be tried again
    // without another Open.
    ready_state_ = 1;
    // The size limit is tested first because libcurl itself would report it only as a write error.
    // Next comes the detailed message, then the general text for the code.
    std::string reason = exchange.too_large ? "the response is larger than 64 MB"
                         : error[0]          ? std::string(error)
                                             : std::string(curl_easy_strerror(rc));
    body_.clear();
    response_headers_.clear();
    Raise(kXmlHttpResourceNotFound, "The request could not be completed: " + reason);
  }
  // libcurl writes a long through this pointer, so an int variable must not be passed. After
  // redirects the code is that of the last response.
  long code = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
  status_ = static_cast<int>(code);
  ready_state_ = 4;
}

void XmlHttp::RequireResponse() const {
  if (ready_state_ != 4) Raise(kXmlHttpUninitialized, "The data necessary to complete this operation is not yet available.");
}

int XmlHttp::Status() const {
  RequireResponse();
  return status_;
}

const std::string& XmlHttp::StatusText() const {
  RequireResponse();
  return status_text_;
}

const std::string& XmlHttp::ResponseBody() const {
  RequireResponse();
  return body_;
}

// Names are compared without regard to case. When a header occurs more than once the first is
// returned, and a missing one gives an empty string.
std::string XmlHttp::ResponseHeader(std::string_view name) const {
  std::string wanted = LCase(name);
  for (const auto& [n, v] : response_headers_) {
    if (LCase(n) == wanted) return v;
  }
  return "";
}

// Takes the charset out of Content-Type in lower case: 'text/html; charset="GB2312"' gives
// "gb2312" once the quotes are removed. Whatever follows a semicolon or space is dropped.
std::string XmlHttp::ResponseCharset() const {
  std::string type = LCase(ResponseHeader("Content-Type"));
  size_t at = type.find("charset=");
  if (at == std::string::npos) return "";
  std::string charset = type.substr(at + 8);
  size_t end = charset.find_first_of("; ");
  if (end != std::string::npos) charset.resize(end);
  if (charset.size() >= 2 && (charset.front() == '"' || charset.front() == '\'')) charset = charset.substr(1, charset.size() - 2);
  return charset;
}

std::string XmlHttp::ResponseText() const {
  RequireResponse();
  std::string_view bytes = body_;
  // A byte order mark takes precedence over the charset the server declares, and it is removed so
  // that it does not appear as a character in the text.
  if (bytes.starts_with("\xEF\xBB\xBF")) return ToUtf8(bytes.substr(3), "utf-8");
  if (bytes.starts_with("\xFF\xFE")) return ToUtf8(bytes.substr(2), "utf-16le");
  std::string charset = ResponseCharset();
  // A missing or unknown charset falls back to UTF-8 instead of raising an error.
  if (charset.empty() || !IsKnownCharset(charset)) charset = "utf-8";
  return ToUtf8(bytes, charset);
}

Variant XmlHttp::Invoke(std::string_view name, CallKind kind, std::span<Variant> args) {
  std::string n = LCase(name);
  auto arg = [&](size_t i) -> Variant { return i < args.size() ? args[i] : Variant(); };
  if (n == "open") {
    Variant async = arg(2);
    Open(arg(0).ToString(), arg(1).ToString(), !async.IsEmpty() && async.ToBool());
    return Variant();
  }
  if (n == "setrequestheader") return SetRequestHeader(arg(0).ToString(), arg(1).Text()), Variant();
  if (n == "send") {
    Variant body = arg(0);
    // A byte array is sent unchanged, while other values are sent as UTF-8 text. A call without an
    // argument sends an empty body.
    Send(body.IsArray() ? VariantBytes(body) : FromUtf8(body.Text(), "utf-8"));
    return Variant();
  }
  // Send has finished by the time script code can call this, so there is no transfer to stop.
  if (n == "abort") return Variant();
  if (n == "readystate") return Variant(static_cast<int32_t>(ready_state_));
  if (n == "status") return Variant(static_cast<int32_t>(Status()));
  if (n == "statustext") return Variant(StatusText());
  if (n == "getresponseheader") {
    RequireResponse();
    return Variant(ResponseHeader(arg(0).ToString()));
  }
  if (n == "getallresponseheaders") {
    RequireResponse();
    std::string all;
    // Lists the headers of the last response in the order received, repeated names included, each
    // ended by a line break.
    for (const auto& [h, v] : response_headers_) all += h + ": " + v + "\r\n";
    return Variant(all);
  }
  if (n == "responsebody") return BytesVariant(ResponseBody());
  if (n == "responsetext") return Variant(ResponseText());
  if (n == "responsexml") return Variant(std::make_shared<XmlDocument>(ResponseBody()));
  if (n == "responsestream") {
    // Each access builds a new stream with its own copy of the body. A new Stream is binary, which
    // Write requires, and it is rewound so that the reader starts at the first byte.
    auto stream = std::make_shared<Stream>();
    stream->Open();
    stream->Write(ResponseBody());
    stream->Position(0);
    return Variant(stream);
  }
  return Object::Invoke(name, kind, args);
}

}  // namespace vrel
