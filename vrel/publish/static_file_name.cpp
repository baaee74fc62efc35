/*
 * Builds the relative file name of a page's static copy from its path, a normalised form of its
 * query and an extension. StaticFileName cuts the page's own extension, appends what
 * QueryFileSuffix returns and turns to an MD5 digest when the name would get too long. The digest
 * is taken over the normalised suffix and not the raw query, so queries that differ just in order
 * or encoding still meet in one file. ExtensionForContentType works apart from these two and
 * supplies an extension that a caller can pass in.
 */
#include "vrel/publish/static_file_name.h"

#include <Poco/URI.h>

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "vrel/text/md5.h"

namespace vrel::publish {
namespace {

// Comfortably under the 255 bytes of a file name, leaving room for the extension.
constexpr size_t kMaxNameBytes = 200;

// The mask keeps the low four bits, so a byte is written as Hex(c >> 4) then Hex(c): 0xD0 gives
// "D0".
char Hex(unsigned value) { return "0123456789ABCDEF"[value & 15]; }

// Escapes the separators too ("-", "_"), so that the suffix reads back one way only.
std::string Escaped(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    // "~" is outside the kept set and becomes "~7E", so a "~" in the output can't be mistaken for
    // one from the input.
    bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
    if (kept) {
      out += static_cast<char>(c);
    } else {
      out += '~';
      out += Hex(c >> 4);
      out += Hex(c);
    }
  }
  return out;
}

// As the page reads a query value: "+" is a space.
std::string Decoded(std::string_view raw) {
  std::string text(raw), bytes;
  // This must come before the decoding: "%2B" then still yields a real plus, while a bare "+"
  // becomes a space.
  std::replace(text.begin(), text.end(), '+', ' ');
  Poco::URI::decode(text, bytes);
  return bytes;
}

}  // namespace

std::string QueryFileSuffix(std::string_view raw_query) {
  struct Pair {
    std::string name;
    std::optional<std::string> value;
  };
  std::vector<Pair> pairs;
  // With "<=" an empty item after a final "&" is still visited; it has no name and is dropped
  // below.
  for (size_t start = 0; start <= raw_query.size();) {
    size_t end = std::min(raw_query.find('&', start), raw_query.size());
    std::string_view item = raw_query.substr(start, end - start);
    size_t eq = item.find('=');
    // Pages read query names without regard to case; values keep theirs.
    Pair pair{Decoded(item.substr(0, eq)), std::nullopt};
    for (char& c : pair.name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A missing "=" leaves the value unset, so "a" gives "_a" while "a=" gives "_a-".
    if (eq != std::string_view::npos) pair.value = Decoded(item.substr(eq + 1));
    if (!pair.name.empty()) pairs.push_back(std::move(pair));
    start = end + 1;
  }
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.name < b.name; });
  std::string suffix;
  for (const Pair& pair : pairs) {
    suffix += '_' + Escaped(pair.name);
    if (pair.value) suffix += '-' + Escaped(*pair.value);
  }
  return suffix;
}

std::string StaticFileName(std::string_view site_path, std::string_view raw_query, std::string_view extension) {
  std::string_view path = site_path.substr(site_path.starts_with('/') ? 1 : 0);
  size_t slash = path.rfind('/');
  size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  // The dot must lie inside the last part and not start it: "a.b/c" and ".x" keep their whole text
  // as the stem.
  std::string_view stem = dot != std::string_view::npos && dot > name_start ? path.substr(0, dot) : path;

  std::string suffix = QueryFileSuffix(raw_query);
  // The limit holds for one file name, so the folders before name_start are not counted.
  if (stem.size() - name_start + suffix.size() > kMaxNameBytes) {
    std::string hex;
    for (unsigned char b : Md5Digest(suffix)) {
      hex += Hex(b >> 4);
      hex += Hex(b);
    }
    // "~~" never comes out of Escaped (a "~" there is always followed by two hex digits).
    suffix = "_~~" + hex;
  }
  return std::string(stem) + suffix + std::string(extension);
}

std::optional<std::string> ExtensionForContentType(std::string_view content_type) {
  // Parameters are cut off first: "Text/HTML; charset=utf-8" is looked up as "text/html".
  std::string type(content_type.substr(0, content_type.find(';')));
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
  while (!type.empty() && type.back() == ' ') type.pop_back();
  static const std::pair<std::string_view, std::string_view> kTypes[] = {
      {"", ".html"},
      {"text/html", ".html"},
      {"application/xhtml+xml", ".html"},
      {"text/xml", ".xml"},
      {"application/xml", ".xml"},
      {"application/rss+xml", ".xml"},
      {"application/atom+xml", ".xml"},
      {"application/json", ".json"},
      {"text/plain", ".txt"},
      {"text/css", ".css"},
      {"text/javascript", ".js"},
      {"application/javascript", ".js"},
      {"application/x-javascript", ".js"},
  };
  for (const auto& [name, extension] : kTypes) {
    if (type == name) return std::string(extension);
  }
  return std::nullopt;
}

}  // namespace vrel::publish
