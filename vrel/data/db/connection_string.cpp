#include "vrel/data/db/connection_string.h"

#include "vrel/base/text.h"

namespace vrel {
namespace {

std::string_view TrimBlanks(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

ConnectionString::ConnectionString(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    size_t eq = text.find('=', i);
    size_t semi = text.find(';', i);
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
      // A piece without "=" carries no setting.
      if (semi == std::string_view::npos) break;
      i = semi + 1;
      continue;
    }
    std::string key = LCase(TrimBlanks(text.substr(i, eq - i)));
    size_t v = eq + 1;
    while (v < text.size() && (text[v] == ' ' || text[v] == '\t')) ++v;
    std::string value;
    if (v < text.size() && text[v] == '{') {
      // "}}" inside braces stands for one "}".
      size_t j = v + 1;
      while (j < text.size()) {
        if (text[j] == '}') {
          if (j + 1 < text.size() && text[j + 1] == '}') {
            value += '}';
            j += 2;
            continue;
          }
          break;
        }
        value += text[j++];
      }
      size_t end = text.find(';', j);
      i = end == std::string_view::npos ? text.size() : end + 1;
    } else {
      size_t end = text.find(';', v);
      value = std::string(TrimBlanks(text.substr(v, end == std::string_view::npos ? end : end - v)));
      i = end == std::string_view::npos ? text.size() : end + 1;
    }
    if (key.empty()) continue;
    for (auto it = pairs_.begin(); it != pairs_.end(); ++it) {
      if (it->first == key) {
        pairs_.erase(it);
        break;
      }
    }
    pairs_.emplace_back(std::move(key), std::move(value));
  }
}

std::optional<std::string> ConnectionString::Find(std::initializer_list<std::string_view> keys) const {
  for (std::string_view key : keys) {
    std::string lower = LCase(key);
    for (const auto& [k, v] : pairs_) {
      if (k == lower) return v;
    }
  }
  return std::nullopt;
}

std::string ConnectionString::Get(std::initializer_list<std::string_view> keys,
                                  std::string_view fallback) const {
  auto value = Find(keys);
  return value ? *value : std::string(fallback);
}

}  // namespace vrel
