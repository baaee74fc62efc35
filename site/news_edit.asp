<%@ Language="JScript" %><!--#include file="inc/config.asp"--><%
// Adds or edits one news item: title with its style, category, content in the editor.
RequireLogin();
var id = lib.This_id > 0 ? String(lib.This_id) : "";

if (lib.This_act == "save") {
  var title = lib.Getvar("title", 200);
  var classid = lib.Getvar("classid");
  if (title == "") lib.Alert("标题不能为空");
  if (!lib.IsNum(classid)) lib.Alert("请选择栏目");
  lib.Field("title", title);
  lib.Field("style", lib.getstyleval());
  lib.Field("classid", classid);
  lib.Field("content", lib.Getvar("content"));
  var saved = id != "" ? lib.Update("{pre}news", "id=" + id) : lib.Insert("{pre}news");
  if (!saved) lib.Alert("保存失败：" + lib.Errmsg);
  lib.Go("news.asp");
}

var record = {title: "", style: "11", classid: 1, content: ""};
if (id != "") {
  var rs = lib.Query("select title,style,classid,content from {pre}news where id=" + id);
  if (!rs || rs.EOF) lib.Alert("这条新闻不存在", "news.asp");
  record = {title: String(rs("title")), style: String(rs("style").Value || "11"), classid: rs("classid").Value,
            content: rs("content").Value === null ? "" : String(rs("content"))};
  rs.Close();
}

lib.Prm.Title = id != "" ? "编辑新闻" : "添加新闻";
lib.Prm.Navs = "全部新闻:news.asp;添加新闻:news_edit.asp";
lib.Header();
lib.Frm_Init("news_edit.asp?act=save&id=" + id, "frmnews");
lib.Frm_Label("标题");
lib.Frm_Input("title", record.title, "", 400);
lib.initcolor("title", record.style);
lib.Frm_Label("栏目");
lib.Frm_Select("classid", record.classid, lib.QueryGetString("name,id", "{pre}class order by id"));
lib.Frm_Label("内容");
lib.Frm_Editor("content", record.content, "", "100%", 240);
lib.Frm_Btns();
lib.Frm_Term();
lib.Footer();
lib.Term();
%>
