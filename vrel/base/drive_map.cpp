#include "vrel/base/drive_map.h"

#include <array>
#include <cctype>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace vrel {
namespace {

struct DriveTable {
  std::shared_mutex mutex;
  std::array<std::optional<std::string>, 26> folders;
  DriveTable() { folders['Z' - 'A'] = "/"; }
};

DriveTable& Drives() {
  static DriveTable table;
  return table;
}

int DriveIndex(char drive) {
  unsigned char c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(drive)));
  return (c >= 'A' && c <= 'Z') ? c - 'A' : -1;
}

std::string WithoutTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

void MapDrive(char drive, std::string folder) {
  int index = DriveIndex(drive);
  if (index < 0) return;
  std::unique_lock lock(Drives().mutex);
  Drives().folders[index] = WithoutTrailingSlash(std::move(folder));
}

void UnmapDrive(char drive) {
  int index = DriveIndex(drive);
  if (index < 0) return;
  std::unique_lock lock(Drives().mutex);
  Drives().folders[index].reset();
}

std::optional<std::string> NormalizeSlashPath(std::string_view path) {
  bool absolute = !path.empty() && path.front() == '/';
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '/';
    out += parts[i];
  }
  if (!absolute && out.empty()) out = ".";
  return out;
}

std::optional<std::string> WindowsPathOf(std::string_view posix_path) {
  std::shared_lock lock(Drives().mutex);
  int best = -1;
  size_t best_length = 0;
  for (int i = 0; i < 26; ++i) {
    const auto& folder = Drives().folders[i];
    if (!folder) continue;
    const std::string& f = *folder;
    bool covers = f == "/" || posix_path == f ||
                  (posix_path.starts_with(f) && posix_path.size() > f.size() && posix_path[f.size()] == '/');
    if (covers && (best < 0 || f.size() > best_length)) {
      best = i;
      best_length = f.size();
    }
  }
  if (best < 0) return std::nullopt;
  std::string rest(posix_path.substr(Drives().folders[best]->size() == 1 ? 0 : best_length));
  std::string out(1, static_cast<char>('A' + best));
  out += ':';
  if (rest.empty() || rest.front() != '/') out += '\\';
  for (char c : rest) out += c == '/' ? '\\' : c;
  return out;
}

std::optional<std::string> PosixPathOf(std::string_view windows_path) {
  if (windows_path.size() < 2 || windows_path[1] != ':') return std::nullopt;
  int index = DriveIndex(windows_path[0]);
  if (index < 0) return std::nullopt;
  std::shared_lock lock(Drives().mutex);
  const auto& folder = Drives().folders[index];
  if (!folder) return std::nullopt;
  std::string rest;
  for (char c : windows_path.substr(2)) rest += c == '\\' ? '/' : c;
  if (rest.empty() || rest.front() != '/') rest.insert(rest.begin(), '/');
  if (*folder == "/") return rest;
  return *folder + rest;
}

}  // namespace vrel
