<%@ Language="JScript" %><!--#include file="inc/config.asp"--><%
// The news list: a page of news with search, the page bar and deleting through the ajax link.
RequireLogin();

if (lib.This_act == "del") {
  var ok = lib.This_id > 0 && lib.Execute("delete from {pre}news where id=" + lib.This_id);
  lib.Die(ok ? "ok" : "删除失败");
}

lib.Prm.Title = "新闻管理";
lib.Prm.Navs = "全部新闻:$this;添加新闻:news_edit.asp";
lib.Prm.Search = "true";
lib.Header();

var db = lib.DB;
db.Init();
db.Table = "{pre}news n left join {pre}class c on n.classid=c.id";
db.Field = "n.id,n.title,n.style,c.name,n.hits,n.addtime";
db.ID = "n.id";
db.Order = "n.id desc";
db.Num = Site.pageSize;
db.CutPage = true;
if (lib.This_key != "") db.Where = "instr(n.title,'" + String(lib.This_key).replace(/'/g, "''") + "')>0";
db.Query();
db.Item("ID", "rs[0]", 50);
db.Item("标题", "<a href=\"news_edit.asp?id=rs[0]\" data-style=\"rs[2]\">rs[1]</a>", "title");
db.Item("栏目", "rs[3]", 90);
db.Item("点击", "rs[4]", 60);
db.Item("添加时间", "rs[5]", 160);
db.Item("操作", "<a href=\"news_edit.asp?id=rs[0]\">改</a> $delete", 70);
db.List();
db.Page();
lib.Footer();
lib.Term();
%>
