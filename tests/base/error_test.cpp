/*
 * Raising an error by its code alone throws a ScriptError with the classic number and text, which
 * what() returns too.
 */
#include "vrel/base/error.h"

#include <gtest/gtest.h>

namespace vrel {
namespace {

TEST(ScriptErrorTest, RaiseCarriesClassicNumberAndDescription) {
  try {
    Raise(err::kTypeMismatch);
    FAIL() << "Raise returned";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.number(), 13);
    EXPECT_EQ(e.description(), "Type mismatch");
    EXPECT_STREQ(e.what(), "Type mismatch");
  }
}

}  // namespace
}  // namespace vrel
