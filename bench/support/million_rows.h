// The table of 1,000,000 news rows that the list benchmarks page through: an SQLite file made once
// per run in a temporary folder and removed at exit.
//
//   news (id integer primary key, title varchar(40), hits int, sort int, a int)
//   id 1 .. 1000000; title "新闻标题 <id>"; hits (id * 7919) % 1013, indexed; sort id % 4; a id % 2
#pragma once

#include <string>

namespace vrel::bench {

constexpr int kMillionRows = 1000000;

class MillionRows {
 public:
  static const MillionRows& Get();

  const std::string& folder() const { return folder_; }  // holds the file alone
  const std::string& file() const { return file_; }      // the SQLite file, "site.mdb"

 private:
  MillionRows();
  ~MillionRows();

  std::string folder_;
  std::string file_;
};

}  // namespace vrel::bench
