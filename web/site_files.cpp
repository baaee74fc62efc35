#include "web/site_files.h"

#include <algorithm>
#include <utility>


namespace vrel::web {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::vector<std::string> Segments(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > start) parts.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

std::string ExtensionOf(std::string_view name) {
  size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? "" : Lower(name.substr(dot));
}

// Sources, includes and data that a page may read but a browser must not.
constexpr std::string_view kHiddenExtensions[] = {
    ".inc", ".asa", ".cdx", ".config", ".mdb", ".ldb", ".db", ".sqlite", ".sqlite3", ".bak", ".log",
};

}  // namespace

PathKind ClassifyPath(std::string_view path, const SiteRules& rules) {
  if (path.empty() || path.front() != '/') return PathKind::kInvalid;
  if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos) return PathKind::kInvalid;
  std::vector<std::string> parts = Segments(path);
  for (const std::string& part : parts) {
    if (part == "..") return PathKind::kInvalid;
  }
  if (parts.empty()) return PathKind::kHidden;  // the root itself is never a file
  for (const std::string& part : parts) {
    // Dot files and folders (".git", ".htaccess", ".") belong to the machine, not the site.
    if (part.front() == '.') return PathKind::kHidden;
  }
  if (!rules.data_folder.empty() && Lower(parts.front()) == Lower(rules.data_folder)) return PathKind::kHidden;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    for (const std::string& folder : rules.include_folders) {
      if (Lower(parts[i]) == Lower(folder)) return PathKind::kHidden;
    }
  }
  const std::string& name = parts.back();
  std::string ext = ExtensionOf(name);
  for (std::string_view hidden : kHiddenExtensions) {
    if (ext == hidden) return PathKind::kHidden;
  }
  // Editors leave copies such as "news.asp~" behind; they hold page sources.
  if (name.back() == '~') return PathKind::kHidden;
  if (ext == ".asp") return PathKind::kPage;
  if (ext == ".js") {
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      for (const std::string& folder : rules.asset_folders) {
        if (Lower(parts[i]) == Lower(folder)) return PathKind::kStatic;
      }
    }
    return PathKind::kPage;
  }
  return PathKind::kStatic;
}

std::string ContentTypeOf(std::string_view path) {
  static const std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html"},       {".htm", "text/html"},         {".css", "text/css"},
      {".js", "application/javascript"}, {".json", "application/json"}, {".txt", "text/plain"},
      {".xml", "text/xml"},         {".gif", "image/gif"},         {".png", "image/png"},
      {".jpg", "image/jpeg"},       {".jpeg", "image/jpeg"},       {".bmp", "image/bmp"},
      {".ico", "image/x-icon"},     {".svg", "image/svg+xml"},     {".webp", "image/webp"},
      {".swf", "application/x-shockwave-flash"}, {".pdf", "application/pdf"}, {".zip", "application/zip"},
      {".rar", "application/x-rar-compressed"}, {".mp3", "audio/mpeg"}, {".mp4", "video/mp4"},
      {".woff", "font/woff"},       {".woff2", "font/woff2"},      {".ttf", "font/ttf"},
  };
  std::string ext = ExtensionOf(path.substr(path.rfind('/') + 1));
  for (const auto& [e, type] : kTypes) {
    if (ext == e) return std::string(type);
  }
  return "application/octet-stream";
}

}  // namespace vrel::web
