// The vrel command: runs pages of a site on the in-memory host.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/vrel/check_command.h"
#include "tools/vrel/import_mdb_command.h"
#include "tools/vrel/pinyin_db_command.h"
#include "tools/vrel/render_command.h"
#include "tools/vrel/run_command.h"
#include "tools/vrel/serve_command.h"

namespace {

constexpr std::string_view kUsage =
    "usage: vrel [--version] [--help]\n"
    "       vrel run [options] PAGE...\n"
    "       vrel serve [options]\n"
    "       vrel import-mdb [--force] SITE.mdb OUT.db\n"
    "       vrel render --site DIR --out DIR [options] URL...\n"
    "       vrel check [--site DIR] [PAGE...]\n"
    "\n"
    "  --version   print the version of vrelpad\n"
    "  --help      print this text\n"
    "  run         run page scripts on the in-memory host (vrel run --help for its options)\n"
    "  serve       serve a site over HTTP (vrel serve --help for its options)\n"
    "  import-mdb  convert an Access database into the SQLite file an access:// address opens\n"
    "  render      write pages of a site as static HTML files (vrel render --help for its options)\n"
    "  check       compile pages without running them and list their problems (vrel check --help)\n";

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
  if (arg == "run") return vrel::tool::RunCommand({argv + 2, argv + argc}, std::cout, std::cerr);
  if (arg == "serve") return vrel::tool::ServeCommand({argv + 2, argv + argc}, std::cout, std::cerr);
  if (arg == "render") return vrel::tool::RenderCommand({argv + 2, argv + argc}, std::cout, std::cerr);
  if (arg == "check") return vrel::tool::CheckCommand({argv + 2, argv + argc}, std::cout, std::cerr);
  if (arg == "import-mdb") return vrel::tool::ImportMdbCommand({argv + 2, argv + argc}, std::cout, std::cerr);
  if (arg == "pinyin-db") return vrel::tool::PinyinDbCommand({argv + 2, argv + argc}, std::cout, std::cerr);
  std::cerr << "vrel: unknown argument '" << arg << "'\n" << kUsage;
  return 2;
}
