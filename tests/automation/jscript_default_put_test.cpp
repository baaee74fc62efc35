// The rewrite of assignments to calls, on the program text.
#include "vrel/automation/jscript_default_put.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vrel {
namespace {

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(JscriptDefaultPutTest, AssignmentsToCallsBecomeReferences) {
  const std::pair<const char*, const char*> kCases[] = {
      {"Session(\"x\") = 5;", "__vrel_ref(Session,void 0,\"x\").v = 5;"},
      {"Application(\"n\") = Application(\"n\") + 1",
       "__vrel_ref(Application,void 0,\"n\").v = Application(\"n\") + 1"},
      {"Session.Contents(\"k\") = v", "__vrel_ref(Session,\"Contents\",\"k\").v = v"},
      {"Response.Cookies(\"u\")(\"name\") = \"a\"", "__vrel_ref(Response.Cookies(\"u\"),void 0,\"name\").v = \"a\""},
      {"a[i, j](\"k\") = 1", "__vrel_ref(a,(i, j),\"k\").v = 1"},
      {"this.rs(\"t\") = 1", "__vrel_ref(this,\"rs\",\"t\").v = 1"},
      {"Reset() = 1; o.Clear() = 2", "__vrel_ref(Reset,void 0).v = 1; __vrel_ref(o,\"Clear\").v = 2"},
      {"(pick || Session)(\"x\") = 1", "__vrel_ref((pick || Session),void 0,\"x\").v = 1"},
      // Compound assignments, increments and decrements.
      {"Session(\"n\") += 1; Session(\"n\") >>>= 2; Session(\"s\") ||= 'a'",
       "__vrel_ref(Session,void 0,\"n\").v += 1; __vrel_ref(Session,void 0,\"n\").v >>>= 2; "
       "__vrel_ref(Session,void 0,\"s\").v ||= 'a'"},
      {"Session(\"n\")++; --Session.Contents(\"n\")",
       "__vrel_ref(Session,void 0,\"n\").v++; --__vrel_ref(Session,\"Contents\",\"n\").v"},
      // Where the left-hand side stands.
      {"a = Session(\"x\") = 5", "a = __vrel_ref(Session,void 0,\"x\").v = 5"},
      {"if (a) Session(\"x\") = 1; else (b)(\"k\") = 2",
       "if (a) __vrel_ref(Session,void 0,\"x\").v = 1; else __vrel_ref((b),void 0,\"k\").v = 2"},
      {"d(e(\"k\") = 1) = 2", "__vrel_ref(d,void 0,__vrel_ref(e,void 0,\"k\").v = 1).v = 2"},
      {"n = 1\n++Session(\"n\")", "n = 1\n++__vrel_ref(Session,void 0,\"n\").v"},
      // Lines break anywhere in it and stay.
      {"Session(\n  \"x\" // key\n) /* c */ =\n  5", "__vrel_ref(Session,void 0,\n  \"x\" // key\n).v /* c */ =\n  5"},
      {"rs\n  .Fields(\"t\")\n  = t", "__vrel_ref(rs\n  ,\"Fields\",\"t\").v\n  = t"},
  };
  for (const auto& [code, expected] : kCases) {
    EXPECT_EQ(RewriteAssignmentsToCalls(code), expected) << code;
    EXPECT_EQ(Lines(RewriteAssignmentsToCalls(code)), Lines(code)) << code;
  }
}

TEST(JscriptDefaultPutTest, EverythingElseStaysAsWritten) {
  const char* kCases[] = {
      "if (f(a) == b || f(a) === c || f(a) != d || f(a) !== e || f(a) <= g || f(a) >= h) {}",
      "var g = (a) => a, h = (b)=>b;",
      "s = \"f(a) = 1\"; t = 'f(a) += 1'; // f(a) = 1\n/* f(a) = 1 */",
      "r = /f(a)=1/g; q = x(1) / y(2) / 3;",
      "x = f(a); a.b = c; f(x)[0] = 1; f(x).y = 2; (a) = 3; i++; a\n++b; j--",
      "if (x) y = 1; while (n) n = n - 1; for (i = 0; i < 3; i++) {} function f(a) { return a; }",
      "new F(a)(b) = 1;",
  };
  for (const char* code : kCases) EXPECT_EQ(RewriteAssignmentsToCalls(code), code) << code;
}

}  // namespace
}  // namespace vrel
