/*
 * Keeps one Settings object per thread, built on first use; the defaults leave DB, MySQL, tbPre,
 * Help, SearchValues and the Sms and Mail fields untouched.
 */
#include "vrel/frame/settings.h"

namespace vrel {

Settings& ThreadSettings() {
  thread_local Settings settings;
  return settings;
}

void ApplyCreationDefaults(Settings& s) {
  s.CachePre = "Vrelpad";
  s.XmlHttp = "Microsoft.XMLHTTP";
  s.Title = "";
  s.Titleurl = "";
  s.Navs = "";
  s.Search = false;
  s.SearchForm = "";
  s.Url = kProductHost;
  s.Src = "";
  s.LogoutURL = "";
  s.MemberURL = "";
  s.UserName = "username";
  s.DiyMenu = "diymenu";
  s.SysMenu = "sysmenu";
  s.Message = false;
  s.Guide = "";
}

}  // namespace vrel
