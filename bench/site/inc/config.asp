<%
// The settings every page of the load site includes, as a site's configuration include makes them.
// The database is made by the benchmark from data/news.sql before the site is served.
var lib = Server.CreateObject("Vrel.Lib");
lib.Prm.DB = "access:///data/news.db";
lib.Prm.tbPre = "vp_";
lib.Prm.CachePre = "vrelpad_bench_";
lib.Prm.Src = "/";
lib.Prm.Charset = "gbk";
lib.Prm.Url = "github.com/vrelpad";
lib.Prm.LogoutURL = "login.asp?act=logout";
lib.Prm.Guide = "前台首页:index.asp;新闻列表:news.asp";
lib.Prm.Help = "help.html";

function RequireLogin() {
  if (!Session("username")) {
    if (lib.This_ajax) lib.Die("请先登录");
    lib.Go("login.asp");
  }
}
%>
