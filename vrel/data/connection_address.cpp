#include "vrel/data/connection_address.h"

#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/frame/host_objects.h"

namespace vrel {
namespace {

void SetDialect(Settings& s, std::string dialect) {
  s.Dialect = std::move(dialect);
  bool brackets = s.Dialect == "mssql";
  s.QuoteOpen = brackets ? "[" : "`";
  s.QuoteClose = brackets ? "]" : "`";
}

}  // namespace

std::optional<ConnectionAddress> ParseConnectionAddress(std::string_view text) {
  size_t mark = text.find("://");
  if (mark == std::string_view::npos) return std::nullopt;
  ConnectionAddress address;
  address.scheme = std::string(text.substr(0, mark));
  std::string_view after = text.substr(mark + 3);
  address.rest = std::string(after.substr(0, after.find("://")));
  size_t at = address.rest.find('@');
  if (at != std::string::npos) {
    std::string credentials = address.rest.substr(0, at);
    size_t second_at = address.rest.find('@', at + 1);
    address.database = address.rest.substr(at + 1, second_at == std::string::npos ? std::string::npos : second_at - at - 1);
    size_t colon = credentials.find(':');
    if (colon == std::string::npos) {
      Raise(err::kInvalidCall, "The connection address \"" + address.scheme +
                                   "://...\" has no \":\" between user name and password");
    }
    address.user = credentials.substr(0, colon);
    size_t second_colon = credentials.find(':', colon + 1);
    address.password = credentials.substr(
        colon + 1, second_colon == std::string::npos ? std::string::npos : second_colon - colon - 1);
  }
  return address;
}

std::optional<std::string> ProviderConnectionString(const ConnectionAddress& a) {
  std::string scheme = LCase(a.scheme);
  if (scheme == "access") {
    std::string path = a.rest;
    std::string drive_mark = Replace(Mid(path, 2, 2), "/", "\\");
    if (drive_mark != ":\\") path = HostServer().MapPath(path);
    return "Provider=Microsoft.Jet.OLEdb.4.0;Data Source=" + path;
  }
  if (scheme == "mysql") {
    return "Driver={MySQL OdbC 3.51 Driver};Server=localhost;database=" + a.database + ";User=" + a.user +
           ";Password=" + a.password + ";";
  }
  if (scheme == "mssql") {
    return "Provider=Sqloledb;Data Source=(local);Initial Catalog=" + a.database + ";User ID=" + a.user +
           ";Password=" + a.password + ";";
  }
  return std::nullopt;
}

void DeriveConnectionSettings(Settings& s) {
  std::string value = s.DB.Text();
  s.ConnectionString.clear();
  s.Dialect.clear();
  s.QuoteOpen.clear();
  s.QuoteClose.clear();
  std::string connection_string = value;
  if (auto address = ParseConnectionAddress(value)) {
    if (auto built = ProviderConnectionString(*address)) connection_string = *built;
    if (LCase(address->scheme) == "mysql" && s.MySQL.Text().empty()) s.MySQL = "gbk";
  }
  s.ConnectionString = connection_string;
  std::string lower = LCase(connection_string);
  if (lower.find("sqloledb") != std::string::npos) {
    SetDialect(s, "mssql");
  } else if (lower.find("mysql odbc") != std::string::npos) {
    SetDialect(s, "mysql");
  } else {
    SetDialect(s, "access");
  }
}

std::string DialectOfProvider(std::string_view provider) {
  std::string lower = LCase(provider);
  if (lower.find("microsoft.jet") != std::string::npos) return "access";
  if (lower.find("sqloledb") != std::string::npos) return "mssql";
  return "mysql";
}

}  // namespace vrel
