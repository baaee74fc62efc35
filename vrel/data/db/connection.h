// A database connection as the library uses it: open by provider connection string, run statements,
// close. Drivers implement it; the library never sees a driver's own types.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "vrel/base/object.h"

namespace vrel {

class Recordset;

class Connection : public Object {
 public:
  std::string TypeName() const override { return "Connection"; }

  // Opens by a provider connection string; raises a ScriptError with the driver's text on failure.
  virtual void Open(std::string_view connection_string, std::string_view user = "",
                    std::string_view password = "", int options = -1) = 0;
  virtual int State() const = 0;  // 0 closed, 1 open
  // Runs one statement; raises a ScriptError with a descriptive text when it fails.
  virtual std::shared_ptr<Recordset> Execute(std::string_view sql) = 0;
  virtual void Close() = 0;
  virtual std::string Provider() const = 0;
};

// A new, unopened connection object; the driver is chosen from the connection string at Open.
std::shared_ptr<Connection> NewConnectionObject();

}  // namespace vrel
