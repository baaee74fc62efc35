// Connection addresses ("access://data/site.mdb", "mysql://user:pass@cms", "mssql://user:pass@cms")
// and the DB setting: from the address or connection string to the connection string actually used,
// its dialect and identifier quotes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vrel/frame/settings.h"

namespace vrel {

struct ConnectionAddress {
  std::string scheme;  // as written; compared in lower case
  std::string rest;    // between the first "://" and the next one (or the end)
  std::string user;
  std::string password;
  std::string database;
};

// Splits a text holding "://"; nullopt without it. Raises error 5 when the part before "@" has no
// ":" (no password separator).
std::optional<ConnectionAddress> ParseConnectionAddress(std::string_view text);

// The provider connection string of an "access", "mysql" or "mssql" address; nullopt for any other
// scheme. An "access" path that is not a drive path is mapped with Server.MapPath (relative to the
// running script, or to the site root when it starts with "/").
std::optional<std::string> ProviderConnectionString(const ConnectionAddress& address);

// Called after the DB setting is stored; fills ConnectionString, Dialect, QuoteOpen and QuoteClose,
// and gives an empty MySQL setting "gbk" for a "mysql" address. When the address cannot be turned
// into a connection string (an error is raised), the derived values are cleared first, so that no
// statement runs against the database of an earlier assignment.
void DeriveConnectionSettings(Settings& settings);

// The dialect of a passed connection, from its Provider: "access", "mssql", otherwise "mysql".
std::string DialectOfProvider(std::string_view provider);

}  // namespace vrel
