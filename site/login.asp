<%@ Language="JScript" %>
<!--#include file="inc/config.asp"-->
<%
// Log-in and log-out of the demo administrator.
if (lib.This_act == "logout") {
  Session.Abandon();
  lib.Go("login.asp");
}
var failed = false;
if (lib.This_act == "login") {
  var user = lib.Getvar("username", 50);
  var password = lib.Getvar("password", 50);
  if (CheckPassword(user, password)) {
    SignIn(user);
    lib.Go("news.asp");
  }
  failed = true;
}
lib.Prm.Title = "管理员登录";
lib.Prm.Help = "";
lib.Header(false);
%>
<div id="login">
<h1><img src="images/logo.gif" alt="" /> <%= Site.name %> 管理后台</h1>
<% if (failed) { %><p class="error">用户名或密码错误，请重新输入。</p><% } %>
<%
lib.Frm_Init("login.asp?act=login", "frmlogin");
lib.Frm_Label("用户名");
lib.Frm_Input("username", "", "", 180);
lib.Frm_Label("密码");
lib.Frm_PassWord("password", "", "", 180);
lib.Frm_Label();
lib.Frm_Submit("登录");
lib.Frm_Term();
%>
<p class="hint">演示账号在 inc/config.asp 中设置。</p>
</div>
<%
lib.Footer(false);
lib.Term();
%>
