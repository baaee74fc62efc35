<%@ Language="JScript" %><!--#include file="inc/config.asp"--><%
// News by category: the second list, built from filters and an ordering on Lib_Record1.
RequireLogin();
var classid = lib.IsNum(lib.Getvar("classid")) ? lib.Getvar("classid") : "0";
var order = lib.Getvar("order") == "hits" ? "hits" : "id";

lib.Prm.Title = "按栏目浏览";
var navs = "全部栏目:$this?order=" + order;
var classes = lib.QueryGetString("name,id", "{pre}class order by id").split(";");
for (var i = 0; i < classes.length; i++) {
  var pair = classes[i].split(":");
  navs += ";" + pair[0] + ":$this?classid=" + pair[1] + "&order=" + order;
}
lib.Prm.Navs = navs;
lib.Header();

var list = lib.DB1;
list.Init();
list.Table = "{pre}news";
list.PrimaryKey = "id";
list.Fields = "id,title,style,hits,addtime";
list.PageSize = Site.pageSize;
if (classid != "0") list.AddWhere("classid=" + classid);
if (lib.This_key != "") list.AddWhere("instr(title,'" + String(lib.This_key).replace(/'/g, "''") + "')>0");
list.AddOrder(order, "desc");
var rows = list.Query();
%>
<p class="sortby">排序：<a href="news_class.asp?classid=<%= classid %>&order=id"<%= order == "id" ? " class=\"current\"" : "" %>>最新</a>
 <a href="news_class.asp?classid=<%= classid %>&order=hits"<%= order == "hits" ? " class=\"current\"" : "" %>>点击最多</a></p>
<%
lib.Table_Init(["ID,60", "标题", "点击,60", "添加时间,140"]);
if (rows !== "" && rows !== undefined && rows !== null) {
  var data = rows.toArray();
  var columns = 5;
  for (var r = 0; r * columns < data.length; r++) {
    var row = data.slice(r * columns, r * columns + columns);
    var code = ByRef(String(row[2] || "11"));
    lib.Table_Item([row[0], "<a href=\"news_edit.asp?id=" + row[0] + "\">" +
                   lib.getstyle(Server.HTMLEncode(String(row[1])), code) + "</a>", row[3], row[4]]);
  }
}
lib.Table_Term();
list.Page("$this?classid=" + classid + "&order=" + order + "&key=$key&p=$p");
lib.Footer();
lib.Term();
%>
