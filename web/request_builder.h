// The request collections of a page, filled from an HTTP request: query string, form (url-encoded
// or multipart with in-memory uploads), cookies and server variables, decoded from the site's code
// page into UTF-8.
#pragma once

#include <stdexcept>
#include <string>

#include <Poco/Net/HTTPServerRequest.h>

#include "vrel/frame/host/request.h"

namespace vrel::web {

// A request body the host will not take: too many fields, or a multipart body it cannot read.
class BadForm : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RequestLimits {
  size_t max_form_fields = 1000;
};

// `path`: the decoded site path of the page; `raw_query`: the query string as sent, without "?";
// `body`: the whole request body (already bounded by the host).
void FillRequest(const Poco::Net::HTTPServerRequest& http, const std::string& path, const std::string& raw_query,
                 const std::string& body, const std::string& codepage, const RequestLimits& limits,
                 RequestData& into);

}  // namespace vrel::web
