// Server: paths of the site, the encoders in the page's code page, and component creation.
#pragma once

#include <string>
#include <string_view>

#include "vrel/base/object.h"

namespace vrel {

class Server {
 public:
  virtual ~Server() = default;

  // A site path ("/data/a.mdb", or relative to the running script) -> the Windows-form physical path.
  // A path that would leave the site root is refused with an error.
  virtual std::string MapPath(std::string_view path) const = 0;
  virtual std::string URLEncode(std::string_view text) const = 0;
  virtual std::string HTMLEncode(std::string_view text) const = 0;
  virtual ObjectPtr CreateObject(std::string_view progid) const = 0;
  virtual int ScriptTimeout() const = 0;
};

class SiteServer : public Server {
 public:
  // `site_root`: the site's POSIX folder; `script_path`: the running page's site path
  // ("/admin/news.asp"); `codepage`: the charset URLEncode writes ("gbk", "utf-8").
  SiteServer(std::string site_root, std::string script_path, std::string codepage);

  std::string MapPath(std::string_view path) const override;
  std::string URLEncode(std::string_view text) const override;
  std::string HTMLEncode(std::string_view text) const override;
  ObjectPtr CreateObject(std::string_view progid) const override;
  int ScriptTimeout() const override { return 90; }

  const std::string& site_root() const { return site_root_; }

 private:
  std::string site_root_;
  std::string script_path_;
  std::string codepage_;
};

}  // namespace vrel
