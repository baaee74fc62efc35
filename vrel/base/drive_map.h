// Drive letters of Windows-form paths mapped onto POSIX folders.
//
// The path rules of the library work on Windows-form text ("d:\web\site"). Underneath, each drive
// letter stands for a POSIX folder; by default only Z: is mapped, to "/", so "z:\var\www" is
// "/var/www". The map is process-wide and set once at start-up (tests may change it).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vrel {

// Maps `drive` (a letter, any case) onto `folder` (an absolute POSIX path).
void MapDrive(char drive, std::string folder);
void UnmapDrive(char drive);

// "/var/www/a.txt" -> "Z:\var\www\a.txt", through the mapped drive with the longest matching folder;
// nullopt when no drive covers the path.
std::optional<std::string> WindowsPathOf(std::string_view posix_path);

// "z:\var\www\a.txt" or "z:/var/www/a.txt" -> "/var/www/a.txt"; nullopt for an unmapped drive or a
// text that is not a drive path.
std::optional<std::string> PosixPathOf(std::string_view windows_path);

// Resolves "." and ".." in a "/"-separated path; nullopt when ".." would climb above the start.
std::optional<std::string> NormalizeSlashPath(std::string_view path);

}  // namespace vrel
