<%@ Language="JScript" %><!--#include file="inc/config.asp"--><!--#include file="inc/keywords.asp"--><%
// The public front page: the template is loaded with its includes and asset links in place, then
// this page gives its blocks and conditions their meaning, from the news of the site's database.
Response.CharSet = "utf-8";  // the template's own character set; its includes are read in it too

var front = {
  name: Site.name,
  slogan: "简单的中文内容网站",
  notice: "本站为 vrelpad 的演示站点，后台入口：login.asp。"
};

// The template stays cached for a minute; its top bar for ten (the include's own cache='600').
var html = lib.GetTemplate("/templates/index.html", "/templates/", "utf-8", 60);

function Rows(sql) {
  var rows = [];
  var rs = lib.Query(sql);
  while (rs && !rs.EOF) {
    rows.push({id: rs("id").Value, title: String(rs("title")), hits: rs("hits").Value,
               content: rs("content").Value === null ? "" : String(rs("content"))});
    rs.MoveNext();
  }
  if (rs) rs.Close();
  return rows;
}

// The chosen article: ?id=N, else the newest.
var id = lib.This_id > 0 ? String(lib.This_id) : "";
var chosen = Rows("select top 1 id,title,hits,content from {pre}news" + (id != "" ? " where id=" + id : "") +
                  " order by id desc")[0];

// The page-break marker lib.Paging puts in and lib.getPaging cuts at (the library's default).
var PAGE_BREAK = "<div style=\"page-break-after: always\"><span style=\"display: none\">&nbsp;</span></div>";

// The article text as shown: the site's keywords linked (lib.ParserKey over the key table), then cut
// into pages of about 1000 columns (lib.Paging); page ?p=N of it, under it the bar to the others.
function ArticleBody(row) {
  var text = KeywordsReady ? String(lib.ParserKey(row.content)) : row.content;
  // Paging gives nothing for an empty text or one that carries its markers already.
  var paged = lib.Paging(text);
  if (!paged) paged = text;
  paged = String(paged);
  var pages = paged.split(PAGE_BREAK).length;
  var current = Math.min(Number(lib.This_p), pages);  // This_p is 1 or more
  var page = lib.getPaging(paged, current);
  // The bar reads "page/pages"; it is empty for a one-page article.
  var bar = lib.Page("index.asp?id=" + row.id + "&p=$p", current, pages, current);
  return (page ? String(page) : "") + (bar ? String(bar) : "");
}

// The title's pinyin, from the site's pinyin database (made by `vrel pinyin-db`); "" without one.
function Slug(row) {
  var slug = lib.Pinyin(row.title, Server.MapPath("/data/pinyin.db"));
  return slug ? String(slug) : "";
}

function Fill(body, row) {
  return body.replace(/\[field:(\w+)\]/g, function (all, name) {
    if (!row) return "";
    if (name == "content") return ArticleBody(row);
    if (name == "slug") return Server.HTMLEncode(Slug(row));
    var value = row[name];
    return value === undefined || value === null ? "" : Server.HTMLEncode(String(value));
  });
}

// <vrelpad name="list" num='n'>: the n newest news; <vrelpad name="article">: the chosen one.
var blocks = lib.Parser(html);
if (blocks !== null) {
  var tags = blocks.toArray();
  for (var t = 0; t < tags.length; t++) {
    var tag = tags[t].toArray();  // whole text, attribute text, body
    var kind = lib.GetAttr(tag[1], "name");
    var out = "";
    if (kind == "list") {
      var num = lib.GetAttr(tag[1], "num") || 10;
      var rows = Rows("select top " + num + " id,title,hits,'' as content from {pre}news order by id desc");
      for (var n = 0; n < rows.length; n++) out += Fill(tag[2], rows[n]);
    } else if (kind == "article") {
      out = chosen ? Fill(tag[2], chosen) : "<p>这条新闻不存在。</p>";
    }
    html = html.split(tag[0]).join(out);
  }
}

// <if test="key">: the then-text when the page has a value for the key.
var conditions = lib.ParserIF(html);
if (conditions !== null) {
  var ifs = conditions.toArray();
  for (var c = 0; c < ifs.length; c++) {
    var block = ifs[c].toArray();  // whole text, test, then-text, else-text
    html = html.split(block[0]).join(front[block[1]] ? block[2] : block[3]);
  }
}

html = html.replace(/\{site:(\w+)\}/g, function (all, name) { return front[name] || ""; });
Response.Write(html);
lib.Term();
%>
