// The DB setting: from the address or connection string to the connection string actually used,
// the dialect and the identifier quotes.
#pragma once

#include "vrel/frame/settings.h"

namespace vrel {

// Called after the DB setting is stored; fills ConnectionString, Dialect, QuoteOpen and QuoteClose.
void DeriveConnectionSettings(Settings& settings);

}  // namespace vrel
