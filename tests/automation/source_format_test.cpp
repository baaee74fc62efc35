// The source-level pieces of page scripts: engine text, and the guard of catch clauses.
#include <gtest/gtest.h>

#include "vrel/automation/catch_guard.h"
#include "vrel/automation/cesu8.h"

namespace vrel {
namespace {

TEST(Cesu8Test, CharactersOutsideTheBasicPlaneBecomeSurrogatePairs) {
  EXPECT_EQ(Utf8ToCesu8("a中"), "a中");
  EXPECT_EQ(Utf8ToCesu8("\xF0\x9F\x98\x80"), "\xED\xA0\xBD\xED\xB8\x80");
  EXPECT_EQ(Cesu8ToUtf8("\xED\xA0\xBD\xED\xB8\x80"), "\xF0\x9F\x98\x80");
  // Stray bytes survive the round trip; a lone surrogate from a script does not pretend to be one.
  const std::string stray = "x\xB0\xFF" "y";
  EXPECT_EQ(Cesu8ToUtf8(Utf8ToCesu8(stray)), stray);
  EXPECT_EQ(Cesu8ToUtf8("\xED\xA0\xBD"), "\xEF\xBF\xBD");
  EXPECT_EQ(Cesu8ToUtf8("\xED\xA0\xBDz"), "\xEF\xBF\xBDz");
}

TEST(CatchGuardTest, EveryCatchBlockStartsWithTheHook) {
  const std::pair<const char*, const char*> cases[] = {
      {"try { a(); } catch (e) { b(); }", "try { a(); } catch (e) {H(e); b(); }"},
      {"try {} catch(err)\n{}", "try {} catch(err)\n{H(err);}"},
      {"try {} catch /* why */ ( e ) /* here */ {}", "try {} catch /* why */ ( e ) /* here */ {H(e);}"},
      {"var s = 'catch (e) {'; // catch (e) {", "var s = 'catch (e) {'; // catch (e) {"},
      {"var s = \"a\\\" catch (e) {\";", "var s = \"a\\\" catch (e) {\";"},
      {"/* catch (e) { */", "/* catch (e) { */"},
      {"var r = /catch (e) {/; try {} catch (x) {}", "var r = /catch (e) {/; try {} catch (x) {H(x);}"},
      {"var r = /[/]catch (e) {/;", "var r = /[/]catch (e) {/;"},
      {"var q = a / b; try {} catch (x) {} var z = c / d;", "var q = a / b; try {} catch (x) {H(x);} var z = c / d;"},
      {"i++ / 2; try {} catch (x) {}", "i++ / 2; try {} catch (x) {H(x);}"},
      {"p.catch(function (e) {});", "p.catch(function (e) {});"},
      {"return /x/.test(s) ? 1 : 2; try {} catch ($e1) {}", "return /x/.test(s) ? 1 : 2; try {} catch ($e1) {H($e1);}"},
  };
  for (const auto& [code, guarded] : cases) EXPECT_EQ(GuardCatchClauses(code, "H"), guarded) << code;
}

}  // namespace
}  // namespace vrel
