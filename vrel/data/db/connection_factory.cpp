#include "vrel/base/error.h"
#include "vrel/data/db/connection.h"

namespace vrel {
namespace {

// Until a driver answers for the connection string, Open reports that none does.
class DriverlessConnection : public Connection {
 public:
  void Open(std::string_view connection_string, std::string_view, std::string_view, int) override {
    Raise(err::kCannotCreateObject, "No database driver for the connection string \"" +
                                        std::string(connection_string) + "\"");
  }
  int State() const override { return 0; }
  std::shared_ptr<Recordset> Execute(std::string_view) override {
    Raise(err::kInvalidCall, "The connection is closed");
  }
  void Close() override {}
  std::string Provider() const override { return ""; }
};

}  // namespace

std::shared_ptr<Connection> NewConnectionObject() { return std::make_shared<DriverlessConnection>(); }

}  // namespace vrel
