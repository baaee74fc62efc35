// The in-memory host: runs a page for a request described in code and returns the response.
//
// Tests and the vrel command use it. One MemoryHost is one site with one Application and one Session;
// pages run one after another on the calling thread, so per-thread state of the library carries over
// between them exactly as it does on a worker thread of the web host.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "vrel/frame/host/application.h"
#include "vrel/frame/host/response.h"
#include "vrel/frame/host/session.h"

namespace vrel {

using NameValues = std::vector<std::pair<std::string, std::string>>;

struct PageRequest {
  std::string script_name = "/default.asp";  // the page's site path
  std::string query_string;                  // raw, without "?", in the code page
  NameValues form;                           // decoded values
  NameValues cookies;
  NameValues server_variables;               // override the defaults the host derives
  NameValues session;                        // stored into the session before the page runs
  std::string method = "GET";
};

struct PageResult {
  int status = 200;
  std::string status_text;
  std::string location;
  std::string content_type;
  std::string charset;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<ResponseCookie> cookies;
  std::string body;  // UTF-8 text as the page wrote it
  bool ended = false;       // the response was ended (Response.End, Die, Alert, Go, a failed connection)
  bool ran_to_end = false;  // the page returned normally, rather than being cut short by a page end

  // The body as the browser receives it: in `charset`, or in the site's code page when none is set.
  std::string EncodedBody(std::string_view codepage) const;
};

class MemoryHost {
 public:
  // `site_root`: the site's POSIX folder; `codepage`: the site's code page ("gbk" or "utf-8").
  explicit MemoryHost(std::string site_root = "/", std::string codepage = "gbk");

  PageResult Run(const PageRequest& request, const std::function<void()>& page);

  SharedApplication& application() { return *application_; }
  SessionData& session() {
    std::lock_guard lock(session_mutex_);
    return *session_;
  }
  const std::string& site_root() const { return site_root_; }
  const std::string& codepage() const { return codepage_; }

 private:
  std::string site_root_;
  std::string codepage_;
  std::shared_ptr<SharedApplication> application_;
  std::mutex session_mutex_;  // pages may run on several threads at once
  std::shared_ptr<SessionData> session_;
  int session_number_ = 0;
};

}  // namespace vrel
