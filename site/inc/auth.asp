<%
// The signed-in administrator: pages other than the log-in page call RequireLogin first.
function SignIn(user) {
  Session.username = user;
  Session.diymenu = "新闻列表:news.asp;添加新闻:news_edit.asp;按栏目浏览:news_class.asp";
  Session.sysmenu = "前台首页:index.asp;退出登录:login.asp?act=logout";
}

function CheckPassword(user, password) {
  var rs = lib.Query("select password from {pre}admin where username='" + String(user).replace(/'/g, "''") + "'");
  if (!rs || rs.EOF) return false;
  return String(rs("password")) == lib.MD5(password, Site.passwordKey);
}

function RequireLogin() {
  if (!Session("username")) {
    if (lib.This_ajax) lib.Die("请先登录");
    lib.Go("login.asp");
  }
}
%>