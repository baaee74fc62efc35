// The vrel command: runs pages of a site on the in-memory host, and serves a site.
#include <cstring>
#include <iostream>
#include <string_view>

namespace {

constexpr std::string_view kUsage =
    "usage: vrel [--version] [--help]\n"
    "\n"
    "  --version   print the version of vrelpad\n"
    "  --help      print this text\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << kUsage;
    return 2;
  }
  std::string_view arg = argv[1];
  if (arg == "--version" || arg == "-v") {
    std::cout << "vrelpad " << VREL_VERSION << "\n";
    return 0;
  }
  if (arg == "--help" || arg == "-h") {
    std::cout << kUsage;
    return 0;
  }
  std::cerr << "vrel: unknown argument '" << arg << "'\n" << kUsage;
  return 2;
}
