// The response of a page run: buffered until the page ends, then handed to the host as a whole.
//
// Text is written as UTF-8; the host encodes the body in CharSet (or the site's code page) when it
// sends it. Once End has run, later writes are dropped: nothing written after the end reaches the
// browser.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vrel {

struct ResponseCookie {
  std::string name;
  std::string value;
  // A cookie with keys (Response.Cookies("u")("name") = "a") sends them in place of its value,
  // as "name=a&city=b".
  std::vector<std::pair<std::string, std::string>> keys;
  std::string path = "/";
  std::string domain;   // empty: the host that answered
  std::string expires;  // an HTTP date; empty: a session cookie
  bool secure = false;
  bool http_only = false;
};

// The text of a Set-Cookie header for `cookie`, its names and values put through `encode`.
std::string SetCookieText(const ResponseCookie& cookie, const std::function<std::string(std::string_view)>& encode);

class Response {
 public:
  virtual ~Response() = default;

  virtual void Write(std::string_view text) = 0;
  // Ends the page. The call returns; the caller must not let the page go on.
  virtual void End() = 0;
  virtual bool Ended() const = 0;
  // A 302 to `url`; a location holding CR or LF is refused with an error (header injection).
  virtual void Redirect(std::string_view url) = 0;
  virtual std::string CharSet() const = 0;
  virtual void CharSet(std::string_view name) = 0;
  virtual std::string ContentType() const = 0;
  virtual void ContentType(std::string_view type) = 0;
  virtual void Status(std::string_view status) = 0;  // "404 Not Found"
  virtual void AddHeader(std::string_view name, std::string_view value) = 0;
  // Sets a cookie, in place of one of the same name set before.
  virtual void SetCookie(ResponseCookie cookie) = 0;
  virtual std::optional<ResponseCookie> Cookie(std::string_view name) const = 0;
  virtual void Clear() = 0;  // drops the buffered body
};

class BufferedResponse : public Response {
 public:
  void Write(std::string_view text) override;
  void End() override { ended_ = true; }
  bool Ended() const override { return ended_; }
  void Redirect(std::string_view url) override;
  std::string CharSet() const override { return charset_; }
  void CharSet(std::string_view name) override { charset_ = name; }
  std::string ContentType() const override { return content_type_; }
  void ContentType(std::string_view type) override { content_type_ = type; }
  void Status(std::string_view status) override;
  void AddHeader(std::string_view name, std::string_view value) override;
  void SetCookie(ResponseCookie cookie) override;
  std::optional<ResponseCookie> Cookie(std::string_view name) const override;
  void Clear() override;

  int status_code() const { return status_code_; }
  const std::string& status_text() const { return status_text_; }
  const std::string& body() const { return body_; }
  // The body, moved out: for a host that is done with the response.
  std::string TakeBody() { return std::move(body_); }
  const std::string& location() const { return location_; }
  const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }
  const std::vector<ResponseCookie>& cookies() const { return cookies_; }

 private:
  std::string body_;
  std::string charset_;
  std::string content_type_ = "text/html";
  int status_code_ = 200;
  std::string status_text_ = "OK";
  std::string location_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::vector<ResponseCookie> cookies_;
  bool ended_ = false;
};

}  // namespace vrel
