// Server: paths of the site, the encoders in the page's code page, component creation, and the
// limits of the running page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "vrel/base/object.h"

namespace vrel {

// The limits a host sets for each page it runs; a page that passes either is ended with an error.
struct ScriptLimits {
  int timeout_seconds = 90;                // Server.ScriptTimeout before the page changes it
  size_t heap_bytes = size_t{256} << 20;  // the script heap a page may fill
};

class Server {
 public:
  virtual ~Server() = default;

  // A site path ("/data/a.mdb", or relative to the running script) -> the Windows-form physical path.
  // A path that would leave the site root is refused with an error.
  virtual std::string MapPath(std::string_view path) const = 0;
  virtual std::string URLEncode(std::string_view text) const = 0;
  virtual std::string HTMLEncode(std::string_view text) const = 0;
  virtual ObjectPtr CreateObject(std::string_view progid) const = 0;
  // The seconds the page may run, from its start. A page may raise its time (Server.ScriptTimeout =
  // 600) but never below the host's setting, as the classic host kept it: there, a page that sets
  // 10 on a server of 90 still has 90.
  virtual int ScriptTimeout() const = 0;
  virtual void SetScriptTimeout(int seconds) = 0;
  virtual size_t ScriptHeapLimit() const = 0;
};

class SiteServer : public Server {
 public:
  // `site_root`: the site's POSIX folder; `script_path`: the running page's site path
  // ("/admin/news.asp"); `codepage`: the charset URLEncode writes ("gbk", "utf-8").
  SiteServer(std::string site_root, std::string script_path, std::string codepage, ScriptLimits limits = {});

  std::string MapPath(std::string_view path) const override;
  std::string URLEncode(std::string_view text) const override;
  std::string HTMLEncode(std::string_view text) const override;
  ObjectPtr CreateObject(std::string_view progid) const override;
  int ScriptTimeout() const override { return timeout_seconds_; }
  void SetScriptTimeout(int seconds) override;
  size_t ScriptHeapLimit() const override { return limits_.heap_bytes; }

  const std::string& site_root() const { return site_root_; }

 private:
  std::string site_root_;
  std::string script_path_;
  std::string codepage_;
  ScriptLimits limits_;
  int timeout_seconds_;
};

}  // namespace vrel
