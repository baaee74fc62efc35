#include "vrel/frame/host/server.h"

#include <algorithm>

#include "vrel/base/drive_map.h"
#include "vrel/base/error.h"
#include "vrel/frame/host/component_registry.h"
#include "vrel/frame/host/encoding.h"

namespace vrel {

SiteServer::SiteServer(std::string site_root, std::string script_path, std::string codepage, ScriptLimits limits)
    : site_root_(std::move(site_root)),
      script_path_(std::move(script_path)),
      codepage_(std::move(codepage)),
      limits_(limits),
      timeout_seconds_(limits.timeout_seconds) {
  while (site_root_.size() > 1 && site_root_.back() == '/') site_root_.pop_back();
}

std::string SiteServer::MapPath(std::string_view path) const {
  std::string site_path(path);
  for (char& c : site_path) {
    if (c == '\\') c = '/';
  }
  if (site_path.empty() || site_path.front() != '/') {
    std::string folder = script_path_.substr(0, script_path_.rfind('/') + 1);
    if (folder.empty()) folder = "/";
    site_path = folder + site_path;
  }
  auto normal = NormalizeSlashPath(site_path);
  if (!normal) Raise(err::kInvalidCall, "Server.MapPath: the path leaves the site root");
  std::string physical = site_root_ == "/" ? *normal : site_root_ + (*normal == "/" ? "" : *normal);
  auto windows = WindowsPathOf(physical);
  if (!windows) Raise(err::kInvalidCall, "Server.MapPath: the site root lies on no mapped drive");
  return *windows;
}

std::string SiteServer::URLEncode(std::string_view text) const { return UrlEncodeIn(text, codepage_); }

std::string SiteServer::HTMLEncode(std::string_view text) const { return HtmlEncode(text); }

void SiteServer::SetScriptTimeout(int seconds) { timeout_seconds_ = std::max(seconds, limits_.timeout_seconds); }

ObjectPtr SiteServer::CreateObject(std::string_view progid) const {
  return ComponentRegistry::Instance().Create(progid);
}

}  // namespace vrel
