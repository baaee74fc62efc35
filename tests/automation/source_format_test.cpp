// The source-level pieces of page scripts: the guard of catch clauses.
#include <gtest/gtest.h>

#include "vrel/automation/catch_guard.h"

namespace vrel {
namespace {

// Each pair holds a script and the text expected when the hook is named "H". The call goes in
// right after the opening brace and passes the clause's own variable, so `catch ($e1) {}` becomes
// `{H($e1);}`. Pairs with equal halves are look-alikes that must come back unchanged.
TEST(CatchGuardTest, EveryCatchBlockStartsWithTheHook) {
  // A slash depends on context: after `a` or `i++` it divides, after `=` or `return` it opens a
  // regex literal.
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
