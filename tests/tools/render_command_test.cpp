// `vrel render`: the command built next to this test binary; its exit status and what it prints.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/vrel_command.h"

namespace vrel {
namespace {

namespace fs = std::filesystem;

class RenderCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VREL_REQUIRE_COMMAND();
    std::string pattern = (fs::temp_directory_path() / "vrel-render-XXXXXX").string();
    top_ = mkdtemp(pattern.data());
    fs::create_directories(top_ / "site");
    std::ofstream(top_ / "site/index.asp") << "<a href=\"b.asp?x=1\">b</a>";
    std::ofstream(top_ / "site/b.asp") << "<%= Request.QueryString('x') %>";
    std::ofstream(top_ / "site/bad.asp") << "<% Response.Status = '404 Not Found'; %>";
  }
  void TearDown() override {
    if (!top_.empty()) fs::remove_all(top_);
  }

  // The exit status; standard output and error land in out_ and err_.
  int Render(const std::string& args) {
    testing::CommandResult result = testing::RunVrelCommand(top_, "render " + args, (top_ / "stderr").string());
    out_ = result.out;
    err_ = result.err;
    return result.status;
  }
  std::string Slurp(const std::string& file) const {
    std::ifstream in(top_ / file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path top_;
  std::string out_, err_;
};

TEST_F(RenderCommandTest, ListsWhatItWroteAndExitsWithOneWhenAPageFailed) {
  EXPECT_EQ(Render("--site site --out out --crawl index.asp"), 0) << err_;
  EXPECT_EQ(out_, "/index.asp -> index.html\n/b.asp?x=1 -> b_x-1.html\n2 pages written to out\n");
  EXPECT_EQ(Slurp("out/index.html"), "<a href=\"b_x-1.html\">b</a>");

  EXPECT_EQ(Render("--site site --out out /index.asp /bad.asp"), 1);
  EXPECT_EQ(err_, "vrel render: /bad.asp: answers 404 Not Found\n");
  EXPECT_EQ(out_, "/index.asp -> index.html\n1 pages written to out, 1 failed\n");
}

TEST_F(RenderCommandTest, BadUsageExitsWithTwo) {
  for (const char* args : {"", "--out out index.asp", "--site site index.asp", "--site site --out out",
                           "--site site --out out --max-pages 0 index.asp", "--site site --out out --nope index.asp",
                           "--site nowhere --out out index.asp", "--site site --out site index.asp",
                           "--site site --out out --codepage klingon index.asp"}) {
    EXPECT_EQ(Render(args), 2) << args;
  }
  EXPECT_FALSE(fs::exists(top_ / "out"));
}

}  // namespace
}  // namespace vrel
