// Lib's Fso companion as page scripts call it.
#include <gtest/gtest.h>

#include "tests/automation/script_site.h"

namespace vrel {
namespace {

TEST(FileSystemScriptTest, FsoAnswersOnPhysicalPaths) {
  testing::ScriptSite site;
  site.Write("/a.txt", "x");
  std::string body = site.Page(R"(<%
var lib = Server.CreateObject("Vrel.Lib");
var fso = lib.Fso;
var file = lib.Path("/a.txt"), folder = lib.Path("/made");
Response.Write([fso.FileExists(file), fso.FolderExists(file), fso.fileexists(lib.Path("/none"))].join(","));
fso.CreateFolder(folder);
Response.Write("|" + fso.FolderExists(folder));
try { fso.CreateFolder(folder); } catch (e) { Response.Write("|" + (e.number & 0xFFFF)); }
fso.DeleteFile(file);
Response.Write("|" + fso.FileExists(file));
try { fso.DeleteFile(file); } catch (e) { Response.Write("|" + (e.number & 0xFFFF)); }
fso.DeleteFolder(folder, true);
Response.Write("|" + fso.FolderExists(folder));
lib.Term();
%>)");
  EXPECT_EQ(body, "true,false,false|true|58|false|53|false");
}

}  // namespace
}  // namespace vrel
