#include "vrel/data/connection_address.h"

#include "vrel/base/text.h"

namespace vrel {

void DeriveConnectionSettings(Settings& s) {
  s.ConnectionString = s.DB.Text();
  std::string lower = LCase(s.ConnectionString);
  if (lower.find("sqloledb") != std::string::npos) {
    s.Dialect = "mssql";
    s.QuoteOpen = "[";
    s.QuoteClose = "]";
  } else {
    s.Dialect = lower.find("mysql odbc") != std::string::npos ? "mysql" : "access";
    s.QuoteOpen = "`";
    s.QuoteClose = "`";
  }
}

}  // namespace vrel
