// A site folder in a temporary directory mapped as drive D:, so that its physical paths read
// "D:\site\..." and a sibling folder "D:\outside" lies off the site; pages run on one host.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tests/support/lib_page.h"
#include "vrel/base/drive_map.h"

namespace vrel::testing {

class FileSite {
 public:
  explicit FileSite(std::string codepage = "gbk") {
    std::string pattern = (std::filesystem::temp_directory_path() / "vrel-files-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    top_ = pattern;
    std::filesystem::create_directories(top_ + "/site");
    std::filesystem::create_directories(top_ + "/outside");
    MapDrive('d', top_);
    host_.emplace(top_ + "/site", std::move(codepage));
  }
  ~FileSite() {
    UnmapDrive('d');
    std::error_code ignored;
    std::filesystem::permissions(top_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(top_, ignored);
  }
  FileSite(const FileSite&) = delete;
  FileSite& operator=(const FileSite&) = delete;

  // The POSIX path of a path below the temporary folder ("site/a.txt").
  std::string Posix(const std::string& below) const { return top_ + "/" + below; }

  void Write(const std::string& below, const std::string& bytes) const {
    std::filesystem::path path = Posix(below);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& below) const {
    std::ifstream in(Posix(below), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  bool Exists(const std::string& below) const { return std::filesystem::exists(Posix(below)); }

  PageResult Run(const std::function<void(Lib&)>& page, PageRequest request = {},
                 PageEnding ending = RunsToItsEnd()) {
    return RunLibPage(*host_, request, page, ending);
  }
  MemoryHost& host() { return *host_; }

 private:
  std::string top_;
  std::optional<MemoryHost> host_;
};

}  // namespace vrel::testing
