/*
 * Carries out file and folder operations on POSIX files for paths given in Windows form. Each
 * operation maps its path first: the two existence tests take an unmapped path as a plain no,
 * while the others go through PosixFilePath, which raises. The std::filesystem calls use their
 * error_code forms, so that Fail and FailWith can turn a failure into a script error with a number
 * that pages know.
 */
#include "vrel/services/file_system.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "vrel/base/drive_map.h"
#include "vrel/base/error.h"

namespace vrel {

namespace fs = std::filesystem;

namespace {

std::string FileErrorDescription(int number) {
  switch (number) {
    case err::kFileNotFound: return "File not found";
    case err::kFileAlreadyExists: return "File already exists";
    case err::kPermissionDenied: return "Permission denied";
    default: return "Path not found";
  }
}

[[noreturn]] void Fail(int number, std::string_view what, std::string_view path) {
  Raise(number, std::string(what) + ": " + std::string(path));
}

[[noreturn]] void FailWith(const std::error_code& ec, std::string_view path) {
  // Causes not recognised below, such as a full disk, are also reported under this number; the
  // system's own message in the description keeps them apart.
  int number = err::kPathNotFound;
  if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted ||
      ec == std::errc::read_only_file_system) {
    number = err::kPermissionDenied;
  } else if (ec == std::errc::file_exists) {
    number = err::kFileAlreadyExists;
  }
  Fail(number, FileErrorDescription(number) + " (" + ec.message() + ")", path);
}

// Looks at the owner's write bit and not at what this process may do, so a read-only file is
// refused even when running as root. lstat judges a symbolic link itself and not its target. An
// item that can't be examined counts as protected.
bool Writable(const fs::path& p) {
  struct stat st {};
  if (lstat(p.c_str(), &st) != 0) return false;
  return (st.st_mode & S_IWUSR) != 0;
}

// Without force nothing is removed when any item of the tree is write-protected, so a refused
// delete never leaves a half-removed folder.
bool TreeWritable(const fs::path& folder) {
  if (!Writable(folder)) return false;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!Writable(it->path())) return false;
  }
  // An error ends the walk early, so a tree that could not be seen in full counts as protected.
  return !ec;
}

}  // namespace

std::string PosixFilePath(std::string_view physical_path) {
  std::optional<std::string> posix = PosixPathOf(physical_path);
  if (!posix) Fail(err::kPathNotFound, FileErrorDescription(err::kPathNotFound), physical_path);
  return *posix;
}

bool FileSystemObject::FileExists(std::string_view path) const {
  std::optional<std::string> posix = PosixPathOf(path);
  std::error_code ec;
  // The mapping is tested first, so an absent value is not dereferenced. With an error code the
  // test answers false instead of throwing.
  return posix && fs::is_regular_file(*posix, ec);
}

bool FileSystemObject::FolderExists(std::string_view path) const {
  std::optional<std::string> posix = PosixPathOf(path);
  std::error_code ec;
  return posix && fs::is_directory(*posix, ec);
}

void FileSystemObject::DeleteFile(std::string_view path, bool force) const {
  fs::path p = PosixFilePath(path);
  std::error_code ec;
  // A folder of that name also gives "File not found", since it is not a regular file.
  if (!fs::is_regular_file(p, ec)) Fail(err::kFileNotFound, FileErrorDescription(err::kFileNotFound), path);
  if (!force && !Writable(p)) Fail(err::kPermissionDenied, FileErrorDescription(err::kPermissionDenied), path);
  // remove answers false without setting an error when the file has gone in the meantime, so both
  // results are tested.
  if (!fs::remove(p, ec) || ec) FailWith(ec, path);
}

void FileSystemObject::DeleteFolder(std::string_view path, bool force) const {
  fs::path p = PosixFilePath(path);
  std::error_code ec;
  if (!fs::is_directory(p, ec)) Fail(err::kPathNotFound, FileErrorDescription(err::kPathNotFound), path);
  if (!force && !TreeWritable(p)) Fail(err::kPermissionDenied, FileErrorDescription(err::kPermissionDenied), path);
  // remove_all can't be undone, so the refusals have to come before it.
  fs::remove_all(p, ec);
  if (ec) FailWith(ec, path);
}

void FileSystemObject::CreateFolder(std::string_view path) const {
  fs::path p = PosixFilePath(path);
  std::error_code ec;
  // Needs its own test: for a folder that is already there, create_directory returns false with no
  // error set, and FailWith would report a missing path.
  if (fs::exists(p, ec)) Fail(err::kFileAlreadyExists, FileErrorDescription(err::kFileAlreadyExists), path);
  if (!fs::create_directory(p, ec) || ec) FailWith(ec, path);
}

FolderListing FileSystemObject::GetFolder(std::string_view path) const {
  fs::path p = PosixFilePath(path);
  std::error_code ec;
  if (!fs::is_directory(p, ec)) Fail(err::kPathNotFound, FileErrorDescription(err::kPathNotFound), path);
  FolderListing listing;
  for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate code for the type tests, so one entry that can't be examined doesn't end the
    // loop, which watches ec. Entries that are neither folder nor regular file, such as sockets,
    // go into neither list.
    std::error_code type_ec;
    std::string name = it->path().filename().string();
    if (it->is_directory(type_ec)) {
      listing.SubFolders.push_back(std::move(name));
    } else if (it->is_regular_file(type_ec)) {
      listing.Files.push_back(std::move(name));
    }
  }
  if (ec) FailWith(ec, path);
  // The system returns entries in no fixed order; sorting makes listings repeatable.
  std::sort(listing.SubFolders.begin(), listing.SubFolders.end());
  std::sort(listing.Files.begin(), listing.Files.end());
  return listing;
}

}  // namespace vrel
