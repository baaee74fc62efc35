// Lib's file members: text files in a character set, existence tests, folders and listings, and the
// pure functions on file names and sizes. None lets an error reach the page except GetFileName.
#include <exception>

#include "vrel/base/error.h"
#include "vrel/base/number_text.h"
#include "vrel/base/text.h"
#include "vrel/base/variant_array.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/lib.h"
#include "vrel/services/file_path.h"
#include "vrel/services/file_system.h"
#include "vrel/services/file_text.h"

namespace vrel {

namespace {

// An explicit argument wins, then the character set of the response, then GB2312. Reading and
// writing share this choice, so a file written without a named set is read back in the same one as
// long as the response's set stays the same.
std::string ChosenCharset(const Variant& vCharset) {
  std::string charset = vCharset.Text();
  if (!charset.empty()) return charset;
  charset = HostResponse().CharSet();
  return charset.empty() ? "GB2312" : charset;
}

// Runs `body`; any error becomes `fallback`. The end of the page is not an error and passes.
template <class T, class F>
T Absorbed(T fallback, F&& body) {
  // The catch covers just what derives from std::exception, so the signal that ends the page must
  // stay outside that hierarchy to get through.
  try {
    return body();
  } catch (const std::exception&) {
    return fallback;
  }
}

std::string Listing(const Variant& vPath, const Variant& vPre, bool folders) {
  // The type is spelled out because "" alone would deduce a character pointer, to which the
  // std::string result of the body does not convert.
  return Absorbed<std::string>("", [&] {
    FolderListing listing = FileSystemObject().GetFolder(ResolvePath(vPath.ToString()));
    std::string pre = LCase(vPre.Text());
    std::int64_t n = Len(pre);
    std::string result;
    for (const std::string& name : folders ? listing.SubFolders : listing.Files) {
      // Both sides are in lower case, so the prefix "Tpl_" finds "tpl_a.html". With an empty
      // prefix n is 0 and each name passes.
      if (LCase(Left(name, n)) != pre) continue;
      if (!result.empty()) result += ';';
      result += name;
    }
    return result;
  });
}

}  // namespace

// A path that can't be resolved answers false, just like a file that isn't there.
bool Lib::FileExist(const Variant& vPath) {
  return Absorbed(false, [&] { return Fso->FileExists(ResolvePath(vPath.ToString())); });
}

bool Lib::FolderExist(const Variant& vPath) {
  return Absorbed(false, [&] { return Fso->FolderExists(ResolvePath(vPath.ToString())); });
}

bool Lib::SetFile(const Variant& vPath, const Variant& vContent, const Variant& vCharset) {
  return Absorbed(false, [&] {
    std::string charset = ChosenCharset(vCharset);
    std::string path = vPath.ToString();
    // The folders have to exist first, since WriteTextFile opens its temporary file beside the
    // target and creates no folder. The result isn't checked: if the target's folder is still
    // absent, the write raises and SetFile answers false.
    CreateFolderChain(path, true);
    WriteTextFile(ResolvePath(path), vContent.Text(), charset);
    return true;
  });
}

bool Lib::DelFile(const Variant& vPath) {
  return Absorbed(false, [&] {
    std::string path = ResolvePath(vPath.ToString());
    // A file that is already absent counts as deleted and gives true; a write-protected one
    // raises, because force is off, and gives false.
    if (Fso->FileExists(path)) Fso->DeleteFile(path, false);
    return true;
  });
}

Variant Lib::GetFile(const Variant& vPath, const Variant& vCharset) {
  // The page can't tell a missing or unreadable file from an empty one, as each gives empty text.
  return Absorbed<std::string>("", [&] { return ReadTextFile(ResolvePath(vPath.ToString()), ChosenCharset(vCharset)); });
}

bool Lib::SetFolder(const Variant& vPath) {
  return Absorbed(false, [&] { return CreateFolderChain(vPath.ToString(), false); });
}

bool Lib::DelFolder(const Variant& vPath) {
  return Absorbed(false, [&] {
    std::string path = ResolvePath(vPath.ToString());
    // As with DelFile, an absent folder gives true. One write-protected item anywhere in the tree
    // gives false.
    if (Fso->FolderExists(path)) Fso->DeleteFolder(path, false);
    return true;
  });
}

Variant Lib::GetFolders(const Variant& vPath, const Variant& vPre) { return Listing(vPath, vPre, true); }

Variant Lib::GetFiles(const Variant& vPath, const Variant& vPre) { return Listing(vPath, vPre, false); }

Variant Lib::Path(const Variant& str) {
  return Absorbed<std::string>("", [&] { return ResolvePath(str.ToString()); });
}

Variant Lib::GetFileExt(const Variant& Path) {
  std::string p = Path.ToString();
  size_t dot = p.rfind('.');
  // No dot gives an Empty value, while a name that ends in a dot gives empty text.
  if (dot == std::string::npos) return Variant();
  return LCase(std::string_view(p).substr(dot + 1));
}

Variant Lib::GetFileName(const Variant& Path) {
  // The added slash guarantees that the search for the last "/" below succeeds, even for a bare
  // file name.
  std::string p = "/" + Replace(Path.ToString(), "\\", "/");
  size_t dot = p.rfind('.');
  if (dot == std::string::npos) return Variant();
  std::string ext = p.substr(dot + 1);
  std::string tail = p.substr(p.rfind('/') + 1);
  // For "img\logo.min.png" the tail is "logo.min.png" with 12 characters and the extension has 3,
  // so n is 12 - 3 - 1 = 8 and the result is "logo.min".
  std::int64_t n = Len(tail) - Len(ext) - 1;
  // The last dot lies in a folder name ("a.b/c"): there is no base name to cut.
  if (n < 0) Raise(err::kInvalidCall);
  return Left(tail, n);
}

Variant Lib::GetSizeType(const Variant& s) {
  struct Unit {
    double divisor;
    const char* suffix;
  };
  static constexpr Unit kUnits[] = {
      {1099511627776.0, " TB"}, {1073741824.0, " GB"}, {1048576.0, " MB"}, {1024.0, " KB"}};
  double bytes = s.ToDouble();
  // The units run from largest to smallest, so the first that fits is the right one: 1536 misses
  // MB, fits KB and gives 1.5. Rounding is to two decimals. Below 1024, the value's own text is
  // used unrounded.
  for (const Unit& unit : kUnits) {
    if (bytes >= unit.divisor) return FormatDouble(RoundHalfEven(bytes / unit.divisor * 100) / 100) + unit.suffix;
  }
  return s.ToString() + " B";
}

}  // namespace vrel
