<%
// The keyword table of the front page's keyword links ({pre}key, read by lib.ParserKey): made with a
// few keywords when the database lacks it, on a fresh database as on one made before the table
// existed. KeywordsReady tells the page whether the table can be read.
var SiteKeywords = [
  // name, style code, font size (0: none), address, links per article (0: all), new window (1), linked (1)
  ["演示站点", "22", 0, "index.asp", 1, 0, 1],
  ["内容管理系统", "72", 0, "https://github.com/vrelpad", 0, 1, 1],
  ["模板引擎", "11", 0, "index.asp?id=3", 1, 0, 1],
  ["数据库连接", "11", 14, "index.asp?id=4", 1, 0, 1],
  ["自动生成", "11", 0, "index.asp", 0, 0, 0]  // kept in the table, but not linked
];

function KeywordTableExists() {
  // A failed query leaves its reason in lib.Errmsg and returns nothing.
  var rs = lib.Query("select top 1 id from {pre}key");
  if (!rs) return false;
  rs.Close();
  return true;
}

function CreateKeywordTable() {
  var ok = lib.Execute("BEGIN TRANSACTION");
  ok = ok && lib.SetTable("{pre}key");
  ok = ok && lib.SetField("{pre}key.name", "varchar(50)");
  ok = ok && lib.SetField("{pre}key.style", "varchar(2)");
  ok = ok && lib.SetField("{pre}key.fontsize", "int");
  ok = ok && lib.SetField("{pre}key.url", "varchar(255)");
  ok = ok && lib.SetField("{pre}key.replacenum", "int");
  ok = ok && lib.SetField("{pre}key.target", "int");
  ok = ok && lib.SetField("{pre}key.sitelink", "int");
  ok = ok && lib.SetField("{pre}key.rank", "int");
  for (var k = 0; ok && k < SiteKeywords.length; k++) {
    var row = SiteKeywords[k];
    lib.Field("name", row[0]);
    lib.Field("style", row[1]);
    lib.Field("fontsize", row[2]);
    lib.Field("url", row[3]);
    lib.Field("replacenum", row[4]);
    lib.Field("target", row[5]);
    lib.Field("sitelink", row[6]);
    lib.Field("rank", k + 1);
    ok = lib.Insert("{pre}key");
  }
  // On a failure nothing stays behind, and the next request tries again.
  lib.Execute(ok ? "COMMIT" : "ROLLBACK");
  return ok;
}

function EnsureKeywords() {
  // One cheap query a request: the table goes when the database is deleted to start again.
  if (KeywordTableExists()) return true;
  // Under the application lock, so that two first requests do not both make it.
  Application.Lock();
  try {
    return KeywordTableExists() || CreateKeywordTable();
  } finally {
    Application.UnLock();
  }
}

var KeywordsReady = EnsureKeywords();
%>