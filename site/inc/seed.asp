<%
// First run: the SQLite file is created and filled in one transaction, under the application lock
// so that two first requests on different workers do not both fill it.
function SeedNewsTitle(n) {
  var subjects = ["内容管理系统", "新闻发布", "模板引擎", "数据库连接", "分页列表", "后台界面", "中文分词", "缓存机制", "文件上传", "权限管理"];
  var actions = ["正式发布", "完成升级", "性能优化", "使用指南", "常见问题解答", "安全更新", "新增功能介绍", "测试报告"];
  return subjects[n % subjects.length] + actions[Math.floor(n / subjects.length) % actions.length] + "（第" + (n + 1) + "期）";
}

function SeedDatabase() {
  // A fresh checkout has no data folder (git keeps no empty folders).
  var folder = Site.dbFile.substring(0, Site.dbFile.lastIndexOf("/"));
  if (folder != "" && !lib.FolderExist(folder)) lib.SetFolder(folder);
  if (!lib.SetAccess(Site.dbFile)) lib.Die("<p>演示数据库创建失败：" + lib.Errmsg + "</p>");
  var ok = lib.Execute("BEGIN TRANSACTION");
  ok = ok && lib.SetTable("{pre}admin");
  ok = ok && lib.SetField("{pre}admin.username", "varchar(50)", true);
  ok = ok && lib.SetField("{pre}admin.password", "varchar(32)");
  ok = ok && lib.SetTable("{pre}class");
  ok = ok && lib.SetField("{pre}class.name", "varchar(50)");
  ok = ok && lib.SetTable("{pre}news");
  ok = ok && lib.SetField("{pre}news.classid", "int", true);
  ok = ok && lib.SetField("{pre}news.title", "varchar(200)");
  ok = ok && lib.SetField("{pre}news.style", "varchar(2)");
  ok = ok && lib.SetField("{pre}news.content", "memo");
  ok = ok && lib.SetField("{pre}news.hits", "int");
  ok = ok && lib.SetField("{pre}news.addtime", "datetime", true);
  if (ok) {
    lib.Field("username", Site.adminUser);
    lib.Field("password", lib.MD5(Site.adminPassword, Site.passwordKey));
    ok = lib.Insert("{pre}admin");
  }
  var classes = ["公司新闻", "行业动态", "技术文章"];
  for (var c = 0; ok && c < classes.length; c++) {
    lib.Field("name", classes[c]);
    ok = lib.Insert("{pre}class");
  }
  for (var n = 0; ok && n < Site.seedNews; n++) {
    lib.Field("classid", n % classes.length + 1);
    lib.Field("title", SeedNewsTitle(n));
    lib.Field("style", "11");
    lib.Field("content", "<p>" + SeedNewsTitle(n) + "：这是演示站点自动生成的新闻内容。</p>");
    lib.Field("hits", (n * 37) % 500);
    ok = lib.Insert("{pre}news");
  }
  if (!ok) {
    var reason = lib.Errmsg;
    lib.Execute("ROLLBACK");
    lib.DelFile(Site.dbFile);
    lib.Die("<p>演示数据库创建失败：" + reason + "</p>");
  }
  lib.Execute("COMMIT");
}

function EnsureSeeded() {
  // The flag spares the lock on later requests; the file test notices a database deleted to start again.
  if (Application("vrelpad_seeded") == "1" && lib.FileExist(Site.dbFile)) return;
  Application.Lock();
  try {
    if (!lib.FileExist(Site.dbFile)) SeedDatabase();
    Application.vrelpad_seeded = "1";
  } finally {
    Application.UnLock();
  }
}

EnsureSeeded();
%>