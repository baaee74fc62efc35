/*
 * Overwrites nine fields of lib.Prm with fixed text, so it needs an existing Lib and must run
 * before anything that reads them.
 */
#include "bench/support/load_site_settings.h"

namespace vrel::bench {

void AssignLoadSiteSettings(Lib& lib) {
  lib.Prm->DB = "access:///data/news.db";
  lib.Prm->tbPre = "vp_";
  lib.Prm->CachePre = "vrelpad_bench_";
  lib.Prm->Src = "/";
  lib.Prm->Charset = "gbk";
  lib.Prm->Url = "github.com/vrelpad";
  lib.Prm->LogoutURL = "login.asp?act=logout";
  lib.Prm->Guide = "前台首页:index.asp;新闻列表:news.asp";
  lib.Prm->Help = "help.html";
}

}  // namespace vrel::bench
