<%@ Language="JScript" %>
<%
// The public front page: the template is loaded with its includes and asset links in place, then
// this page gives its blocks and conditions their meaning.
var lib = Server.CreateObject("Vrel.Lib");
Response.CharSet = "utf-8";

var site = {
  name: "vrelpad 示例站点",
  slogan: "简单的中文内容网站",
  notice: "本站为 vrelpad 的演示站点。"
};
var articles = JSON.parse(lib.GetFile("/data/articles.json", "utf-8") || "[]");

// The template stays cached for a minute; its top bar for ten (the include's own cache='600').
var html = lib.GetTemplate("/templates/index.html", "/templates/", "utf-8", 60);

// The chosen article: ?id=N, else the newest.
var current = articles[0];
for (var i = 0; i < articles.length; i++) {
  if (String(articles[i].id) == String(lib.This_id)) current = articles[i];
}

// The article text as shown. Keyword links (lib.ParserKey, from the site's key table) and content
// paging (lib.Paging with its page bar) belong here once the site has its database.
function articleBody(text) {
  return text;
}

function fill(body, article) {
  return body.replace(/\[field:(\w+)\]/g, function (all, name) {
    if (!article) return "";
    if (name == "content") return articleBody(article.content);
    var value = article[name];
    return value === undefined ? "" : Server.HTMLEncode(String(value));
  });
}

// <vrelpad name="list" num='n'>: one copy of the body per article; name="article": the chosen one.
var blocks = lib.Parser(html);
if (blocks !== null) {
  var tags = blocks.toArray();
  for (var t = 0; t < tags.length; t++) {
    var tag = tags[t].toArray();  // whole text, attribute text, body
    var kind = lib.GetAttr(tag[1], "name");
    var out = "";
    if (kind == "list") {
      var num = lib.GetAttr(tag[1], "num") || articles.length;
      for (var n = 0; n < articles.length && n < num; n++) out += fill(tag[2], articles[n]);
    } else if (kind == "article") {
      out = fill(tag[2], current);
    }
    html = html.split(tag[0]).join(out);
  }
}

// <if test="key">: the then-text when the site has a value for the key.
var conditions = lib.ParserIF(html);
if (conditions !== null) {
  var ifs = conditions.toArray();
  for (var c = 0; c < ifs.length; c++) {
    var block = ifs[c].toArray();  // whole text, test, then-text, else-text
    html = html.split(block[0]).join(site[block[1]] ? block[2] : block[3]);
  }
}

html = html.replace(/\{site:(\w+)\}/g, function (all, name) { return site[name] || ""; });
Response.Write(html);
lib.Term();
%>
