// Provider connection strings: "Key=Value;Key2={value; with separators};" read as key/value pairs.
//
// Keys are matched without regard to case and surrounding spaces; a value in braces may hold ";".
// A later duplicate of a key wins, as the ODBC driver manager reads it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vrel {

class ConnectionString {
 public:
  explicit ConnectionString(std::string_view text);

  // The value of the first key of `keys` that is present (trimmed, braces removed).
  std::optional<std::string> Find(std::initializer_list<std::string_view> keys) const;
  std::string Get(std::initializer_list<std::string_view> keys, std::string_view fallback = "") const;
  const std::vector<std::pair<std::string, std::string>>& pairs() const { return pairs_; }

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;  // keys in lower case
};

}  // namespace vrel
