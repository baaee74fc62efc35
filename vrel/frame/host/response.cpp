#include "vrel/frame/host/response.h"

#include <algorithm>
#include <charconv>

#include "vrel/base/error.h"

namespace vrel {
namespace {

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

void BufferedResponse::Write(std::string_view text) {
  if (ended_) return;
  // A page is written in many small pieces: when the body first outgrows its room it is given
  // room for a typical page, which spares it being copied as it doubles.
  constexpr size_t kPageRoom = 16 * 1024;
  const size_t needed = body_.size() + text.size();
  if (needed > body_.capacity() && body_.capacity() < kPageRoom) body_.reserve(std::max(kPageRoom, needed));
  body_.append(text);
}

void BufferedResponse::Redirect(std::string_view url) {
  if (HasLineBreak(url)) Raise(err::kInvalidCall, "Response.Redirect: the address holds a line break");
  if (ended_) return;
  status_code_ = 302;
  status_text_ = "Object moved";
  location_ = url;
  body_.clear();
}

void BufferedResponse::Status(std::string_view status) {
  int code = 0;
  auto [end, ec] = std::from_chars(status.data(), status.data() + status.size(), code);
  if (ec != std::errc() || code < 100 || code > 999 || HasLineBreak(status)) {
    Raise(err::kInvalidCall, "Response.Status: not a status line");
  }
  status_code_ = code;
  std::string_view rest(end, status.data() + status.size() - end);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  status_text_ = rest;
}

void BufferedResponse::AddHeader(std::string_view name, std::string_view value) {
  if (HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string_view::npos) {
    Raise(err::kInvalidCall, "Response.AddHeader: the header holds a line break or colon");
  }
  headers_.emplace_back(name, value);
}

void BufferedResponse::SetCookie(ResponseCookie cookie) {
  bool line_break = HasLineBreak(cookie.name) || HasLineBreak(cookie.value) || HasLineBreak(cookie.path) ||
                    HasLineBreak(cookie.domain) || HasLineBreak(cookie.expires);
  for (const auto& [key, value] : cookie.keys) line_break = line_break || HasLineBreak(key) || HasLineBreak(value);
  if (line_break) Raise(err::kInvalidCall, "Response.Cookies: the cookie holds a line break");
  for (auto& existing : cookies_) {
    if (existing.name == cookie.name) {
      existing = std::move(cookie);
      return;
    }
  }
  cookies_.push_back(std::move(cookie));
}

std::optional<ResponseCookie> BufferedResponse::Cookie(std::string_view name) const {
  for (const ResponseCookie& cookie : cookies_) {
    if (cookie.name == name) return cookie;
  }
  return std::nullopt;
}

std::string SetCookieText(const ResponseCookie& cookie, const std::function<std::string(std::string_view)>& encode) {
  std::string text = encode(cookie.name) + "=";
  if (cookie.keys.empty()) {
    text += encode(cookie.value);
  } else {
    for (size_t i = 0; i < cookie.keys.size(); ++i) {
      if (i > 0) text += '&';
      text += encode(cookie.keys[i].first) + "=" + encode(cookie.keys[i].second);
    }
  }
  text += "; path=" + cookie.path;
  if (!cookie.domain.empty()) text += "; domain=" + cookie.domain;
  if (!cookie.expires.empty()) text += "; expires=" + cookie.expires;
  if (cookie.secure) text += "; secure";
  if (cookie.http_only) text += "; HttpOnly";
  return text;
}

void BufferedResponse::Clear() {
  if (!ended_) body_.clear();
}

}  // namespace vrel
