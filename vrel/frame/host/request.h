// The request of a page run, as the library reads it.
//
// Values are UTF-8 text, already decoded from the site's code page by the host. Names match without
// regard to case, as the classic host's collections do.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vrel {

// The values sent under one name as one text: joined by ", ", as the classic host reads them.
std::string JoinedValues(const std::vector<std::string>& values);

// An ordered collection of name/value pairs in which a name may repeat (a query string "a=1&a=2").
class ValueCollection {
 public:
  void Add(std::string name, std::string value);
  void Reserve(size_t count) { items_.reserve(count); }
  // Every value of the name, joined by ", "; "" when absent.
  std::string Get(std::string_view name) const;
  std::vector<std::string> Values(std::string_view name) const;
  bool Has(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& Items() const { return items_; }
  size_t Count() const { return items_.size(); }

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

class Request {
 public:
  virtual ~Request() = default;

  virtual std::string ServerVariables(std::string_view name) const = 0;
  virtual std::string QueryString() const = 0;  // the raw query string, without "?"
  virtual std::string QueryString(std::string_view name) const = 0;
  virtual std::string Form(std::string_view name) const = 0;
  virtual std::string Cookies(std::string_view name) const = 0;
  // Request(name): the query string, then the form, then the cookies. Server variables are left out
  // on purpose: a page asking for its "url" value must not get the URL server variable instead.
  virtual std::string Item(std::string_view name) const = 0;
  // Every value sent under a name, in the order sent, as the collections' items hold them.
  virtual std::vector<std::string> QueryStringValues(std::string_view name) const = 0;
  virtual std::vector<std::string> FormValues(std::string_view name) const = 0;
  virtual std::vector<std::string> ItemValues(std::string_view name) const = 0;
};

// A file posted in a multipart form, held in memory.
struct UploadedFile {
  std::string field;         // the form field's name
  std::string filename;      // as the browser sent it, decoded from the site's code page
  std::string content_type;  // "" when the part named none
  std::string data;          // the bytes as sent
};

// A request whose collections are filled by the host before the page runs.
class RequestData : public Request {
 public:
  std::string raw_query;
  std::vector<UploadedFile> files;  // multipart uploads; their fields are not in `form`
  ValueCollection query;
  ValueCollection form;
  ValueCollection cookies;
  ValueCollection server_variables;

  std::string ServerVariables(std::string_view name) const override;
  std::string QueryString() const override { return raw_query; }
  std::string QueryString(std::string_view name) const override { return query.Get(name); }
  std::string Form(std::string_view name) const override { return form.Get(name); }
  std::string Cookies(std::string_view name) const override { return cookies.Get(name); }
  std::string Item(std::string_view name) const override;
  std::vector<std::string> QueryStringValues(std::string_view name) const override { return query.Values(name); }
  std::vector<std::string> FormValues(std::string_view name) const override { return form.Values(name); }
  std::vector<std::string> ItemValues(std::string_view name) const override;
};

}  // namespace vrel
