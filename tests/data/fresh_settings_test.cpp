// The data tests assign DB and other settings, which stay on the thread by design. When the whole
// test binary runs in one process, later tests of other folders would inherit them; give the thread
// fresh settings after each test of this folder.
#include <gtest/gtest.h>

#include <string_view>

#include "vrel/frame/settings.h"

namespace vrel {
namespace {

class FreshSettingsAfterDataTests : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo& test) override {
    if (std::string_view(test.file()).find("/tests/data/") != std::string_view::npos) ThreadSettings() = Settings{};
  }
};

[[maybe_unused]] const bool installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettingsAfterDataTests);
  return true;
}();

}  // namespace
}  // namespace vrel
