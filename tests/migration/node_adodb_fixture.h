// The real Jet 4 file of the npm package node-adodb 5.0.3 (examples/node-adodb.mdb: a Users table
// with a Chinese row), fetched once by node_adodb_fixture.sh into the test binary's folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vrel::testing {

// The path of the cached file; "" with the script's output in `error` when it cannot be fetched.
inline std::string FetchNodeAdodbMdb(std::string& error) {
  namespace fs = std::filesystem;
  fs::path cache = fs::read_symlink("/proc/self/exe").parent_path() / "fixtures";
  std::string command = std::string("'") + VREL_TEST_DATA + "/migration/node_adodb_fixture.sh' '" +
                        cache.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string out;
  char buffer[512];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (pclose(pipe) != 0) {
    error = out;
    return "";
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Tests of the fixture file. Without it they fail in the test suite and are skipped elsewhere.
class NodeAdodbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    mdb_ = FetchNodeAdodbMdb(error);
    if (mdb_.empty()) {
      if (std::getenv("VREL_TEST_SUITE")) FAIL() << "node-adodb.mdb could not be fetched: " << error;
      GTEST_SKIP() << "node-adodb.mdb could not be fetched: " << error;
    }
  }
  std::string mdb_;
};

}  // namespace vrel::testing
