<%
// The site configuration every administration page includes: the settings of the library, the demo
// account and the database, which is created and filled with demonstration news on first use.
var Site = {
  name: "vrelpad 演示站点",
  // The demo administrator. Only the salted digest of the password is stored in the database.
  adminUser: "admin",
  adminPassword: "vrelpad",
  // The extra key of the salted password digest.
  passwordKey: "vrelpad-admin",
  dbFile: "/data/vrelpad.db",
  pageSize: 20,
  seedNews: 300
};

var lib = Server.CreateObject("Vrel.Lib");
lib.Prm.DB = "access://" + Site.dbFile;
lib.Prm.tbPre = "vp_";
lib.Prm.CachePre = "vrelpad_demo_";
lib.Prm.Src = "/";
lib.Prm.Charset = "gbk";
lib.Prm.Url = "github.com/vrelpad";
lib.Prm.LogoutURL = "login.asp?act=logout";
lib.Prm.Guide = "前台首页:index.asp;新闻列表:news.asp";
lib.Prm.Help = "help.html";
lib.Prm.SearchValues = "公司:公司;技术:技术;发布:发布";
%><!--#include file="seed.asp"--><!--#include file="auth.asp"-->