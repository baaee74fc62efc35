#include "vrel/automation/response_cookie.h"

#include <Poco/DateTimeFormatter.h>
#include <Poco/Timestamp.h>

#include <ctime>

#include "vrel/automation/member_list.h"
#include "vrel/base/date_value.h"
#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/base/variant.h"
#include "vrel/frame/host/response.h"

namespace vrel {
namespace {

// A date of the library (local time) as a cookie's expiry in GMT: "Tue, 01-Jan-2030 00:00:00 GMT".
std::string CookieDate(double serial) {
  std::optional<int64_t> epoch = EpochSecondsOfLocalParts(SplitSerial(serial));
  if (!epoch) Raise(err::kOverflow);
  return Poco::DateTimeFormatter::format(Poco::Timestamp::fromEpochTime(static_cast<std::time_t>(*epoch)),
                                         "%w, %d-%b-%Y %H:%M:%S GMT");
}

class ResponseCookieObject : public TableObject {
 public:
  ResponseCookieObject(std::shared_ptr<Response> response, std::string name)
      : response_(std::move(response)), name_(std::move(name)) {}

  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberList<ResponseCookieObject> m;
      m.Property(
           "Item", kGet | kLet,
           [](ResponseCookieObject& o, Args a) {
             ResponseCookie cookie = o.Current();
             if (a[0].IsEmpty()) return Variant(cookie.value);
             for (const auto& [key, value] : cookie.keys) {
               if (StrComp(key, a[0].Text(), true) == 0) return Variant(value);
             }
             return Variant();
           },
           [](ResponseCookieObject& o, Args a) {
             o.Change([&](ResponseCookie& cookie) {
               if (a.size() < 2 || a[0].IsEmpty()) {
                 cookie.value = a.back().Text();
                 cookie.keys.clear();
                 return;
               }
               cookie.value.clear();
               std::string key = a[0].Text();
               for (auto& [name, value] : cookie.keys) {
                 if (StrComp(name, key, true) == 0) {
                   value = a.back().Text();
                   return;
                 }
               }
               cookie.keys.emplace_back(std::move(key), a.back().Text());
             });
           },
           {Arg("key", Variant())})
          .Default();
      m.Property(
          "Expires", kLet, nullptr,
          [](ResponseCookieObject& o, Args a) {
            std::string date = CookieDate(a.back().ToDate());
            o.Change([&](ResponseCookie& cookie) { cookie.expires = date; });
          });
      m.Property("Path", kLet, nullptr, [](ResponseCookieObject& o, Args a) {
        o.Change([&](ResponseCookie& cookie) { cookie.path = a.back().Text(); });
      });
      m.Property("Domain", kLet, nullptr, [](ResponseCookieObject& o, Args a) {
        o.Change([&](ResponseCookie& cookie) { cookie.domain = a.back().Text(); });
      });
      m.Property("Secure", kLet, nullptr, [](ResponseCookieObject& o, Args a) {
        o.Change([&](ResponseCookie& cookie) { cookie.secure = a.back().ToBool(); });
      });
      m.Getter("HasKeys", [](ResponseCookieObject& o, Args) { return Variant(!o.Current().keys.empty()); });
      return MemberTable("IWriteCookie", m.Take());
    }();
    return table;
  }

 private:
  ResponseCookie Current() const {
    if (std::optional<ResponseCookie> cookie = response_->Cookie(name_)) return *cookie;
    ResponseCookie fresh;
    fresh.name = name_;
    return fresh;
  }

  template <class Edit>
  void Change(Edit edit) {
    ResponseCookie cookie = Current();
    edit(cookie);
    response_->SetCookie(std::move(cookie));
  }

  std::shared_ptr<Response> response_;
  std::string name_;
};

}  // namespace

ObjectPtr NewResponseCookie(std::shared_ptr<Response> response, std::string name) {
  return std::make_shared<ResponseCookieObject>(std::move(response), std::move(name));
}

}  // namespace vrel
