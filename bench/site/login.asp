<%@ Language="JScript" %><!--#include file="inc/config.asp"--><%
// Signs the client in without a password: the load run needs a session per connection, not the
// log-in form, which the demo site's own tests cover.
Session.username = "admin";
Session.diymenu = "新闻列表:news.asp;添加新闻:news_edit.asp;按栏目浏览:news_class.asp";
Session.sysmenu = "前台首页:index.asp;退出登录:login.asp?act=logout";
lib.ECHO("ok");
lib.Term();
%>
