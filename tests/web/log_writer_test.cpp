// The buffered log writer: every line arrives, whole and once, also when written from many threads.
#include "web/log_writer.h"

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace vrel::web {
namespace {

TEST(LogWriterTest, EveryLineOfEveryThreadIsWrittenByTheEnd) {
  std::ostringstream out;
  {
    LogWriter log(out, std::chrono::milliseconds(5));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&log, t] {
        for (int i = 0; i < 500; ++i) log.Line("t" + std::to_string(t) + " line " + std::to_string(i));
      });
    }
    for (std::thread& t : threads) t.join();
  }
  std::istringstream in(out.str());
  std::string line;
  std::vector<int> next(4, 0);
  int count = 0;
  while (std::getline(in, line)) {
    int t = line[1] - '0';
    ASSERT_EQ(line, "t" + std::to_string(t) + " line " + std::to_string(next[t])) << "lines of a thread stay in order";
    ++next[t];
    ++count;
  }
  EXPECT_EQ(count, 2000);
}

}  // namespace
}  // namespace vrel::web
