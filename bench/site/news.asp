<%@ Language="JScript" %><!--#include file="inc/config.asp"--><%
// The administration news list: a page of rows with the page frame and the page bar.
RequireLogin();

lib.Prm.Title = "新闻管理";
lib.Prm.Navs = "全部新闻:$this;添加新闻:news_edit.asp";
lib.Prm.Search = "true";
lib.Header(true);

var db = lib.DB;
db.Init();
db.Table = "{pre}news";
db.Field = "id,title,hits,addtime";
db.Num = 20;
db.CutPage = true;
db.Query();
db.Item("ID", "rs[0]", 50);
db.Item("标题", "<a href=\"news_edit.asp?id=rs[0]\">rs[1]</a>", "title");
db.Item("点击", "rs[2]", 60);
db.Item("添加时间", "rs[3]", 160);
db.Item("操作", "<a href=\"news_edit.asp?id=rs[0]\">改</a> $delete", 70);
db.List();
db.Page();
lib.Footer(true);
lib.Term();
%>
