#include "vrel/automation/page_source.h"

#include <algorithm>
#include <optional>

#include "vrel/automation/jscript_conditional.h"
#include "vrel/automation/jscript_default_put.h"
#include "vrel/automation/page_directives.h"
#include "vrel/automation/script_failure.h"
#include "vrel/base/charset.h"
#include "vrel/base/drive_map.h"
#include "vrel/base/text.h"
#include "vrel/base/utf8.h"

namespace vrel {

int LineMap::AddFile(std::string site_path) {
  files_.push_back(std::move(site_path));
  return static_cast<int>(files_.size()) - 1;
}

void LineMap::AddLine(int file, int line) { lines_.push_back({file, line}); }

LineMap::Origin LineMap::Locate(int program_line) const {
  if (program_line < 1 || static_cast<size_t>(program_line) > lines_.size()) {
    return {files_.empty() ? std::string() : files_.front(), 0};
  }
  const Line& l = lines_[program_line - 1];
  return {files_[l.file], l.line};
}

std::string DecodePageSource(std::string bytes, std::string_view codepage) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  if (utf8::IsValid(bytes)) return bytes;
  return ToUtf8(bytes, codepage);
}

std::string SiteFilePath(const std::string& site_root, const std::string& site_path) {
  std::string root = site_root;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root == "/" ? site_path : root + site_path;
}

namespace {

constexpr int kMaxIncludeDepth = 32;

std::string FolderOf(std::string_view site_path) {
  size_t slash = site_path.rfind('/');
  return slash == std::string_view::npos ? "/" : std::string(site_path.substr(0, slash + 1));
}

// The program under construction, with the origin of each of its lines.
class ProgramWriter {
 public:
  ProgramWriter(PageProgram& program) : program_(program) {}

  void Start(int file) { program_.lines.AddLine(file, 1); }

  // Code as the author wrote it, starting at `line` of `file`.
  void Code(std::string_view code, int file, int line) {
    for (char c : code) {
      program_.code += c;
      if (c == '\n') program_.lines.AddLine(file, ++line);
    }
  }

  // Ends the current statement with a line break, which automatic semicolon insertion reads as
  // the block's end without changing what the code means.
  void Break(int file, int line) {
    program_.code += '\n';
    program_.lines.AddLine(file, line);
  }

  void Raw(std::string_view text) { program_.code += text; }

  void Literal(std::string_view text) {
    if (text.empty()) return;
    std::string& out = program_.code;
    out.append(kWriteFunction).append("(\"");
    for (size_t i = 0; i < text.size(); ++i) {
      unsigned char c = text[i];
      switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
          if (c < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
          } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                     (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8) {
            // U+2028 and U+2029 end a line inside a string literal.
            out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
          } else {
            out += static_cast<char>(c);
          }
      }
    }
    out += "\");";
  }

 private:
  PageProgram& program_;
};

struct IncludeDirective {
  size_t end = 0;  // just past "-->"
  bool is_virtual = false;
  std::string path;
};

bool StartsWithNoCase(std::string_view text, size_t pos, std::string_view word) {
  if (pos + word.size() > text.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char c = text[pos + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

size_t SkipSpaces(std::string_view text, size_t pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n')) {
    ++pos;
  }
  return pos;
}

// Start of the next "<!--" that opens an include directive, at or after `from`.
size_t FindInclude(std::string_view text, size_t from) {
  for (size_t pos = text.find("<!--", from); pos != std::string_view::npos; pos = text.find("<!--", pos + 4)) {
    if (StartsWithNoCase(text, SkipSpaces(text, pos + 4), "#include")) return pos;
  }
  return std::string_view::npos;
}

std::optional<IncludeDirective> ParseInclude(std::string_view text, size_t start) {
  IncludeDirective d;
  size_t pos = SkipSpaces(text, start + 4) + 8;  // past "<!--" and "#include"
  pos = SkipSpaces(text, pos);
  if (StartsWithNoCase(text, pos, "virtual")) {
    d.is_virtual = true;
    pos += 7;
  } else if (StartsWithNoCase(text, pos, "file")) {
    pos += 4;
  } else {
    return std::nullopt;
  }
  pos = SkipSpaces(text, pos);
  if (pos >= text.size() || text[pos] != '=') return std::nullopt;
  pos = SkipSpaces(text, pos + 1);
  if (pos >= text.size() || (text[pos] != '"' && text[pos] != '\'')) return std::nullopt;
  char quote = text[pos];
  size_t close = text.find(quote, pos + 1);
  if (close == std::string_view::npos) return std::nullopt;
  d.path = std::string(text.substr(pos + 1, close - pos - 1));
  pos = SkipSpaces(text, close + 1);
  if (!StartsWithNoCase(text, pos, "-->")) return std::nullopt;
  d.end = pos + 3;
  return d;
}

int CountLines(std::string_view text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// The value of the Language attribute of a "<%@ ... %>" directive, "" when it names none.
std::string LanguageOf(std::string_view directive) {
  for (size_t pos = 0; pos < directive.size(); ++pos) {
    if (!StartsWithNoCase(directive, pos, "language")) continue;
    size_t i = SkipSpaces(directive, pos + 8);
    if (i >= directive.size() || directive[i] != '=') continue;
    i = SkipSpaces(directive, i + 1);
    size_t end = i;
    if (i < directive.size() && (directive[i] == '"' || directive[i] == '\'')) {
      end = directive.find(directive[i], i + 1);
      if (end == std::string_view::npos) end = directive.size();
      return LCase(directive.substr(i + 1, end - i - 1));
    }
    while (end < directive.size() && directive[end] != ' ' && directive[end] != '\t' && directive[end] != '%') ++end;
    return LCase(directive.substr(i, end - i));
  }
  return "";
}

class Loader {
 public:
  Loader(const std::string& site_root, std::string_view codepage, PageProgram& program,
         std::vector<LocatedScriptError>* include_problems)
      : site_root_(site_root),
        codepage_(codepage),
        program_(program),
        writer_(program),
        include_problems_(include_problems) {}

  void Load(const std::string& site_path) {
    std::optional<std::string> bytes = ReadBytes(site_path);
    if (!bytes) throw LocatedScriptError(err::kFileNotFound, "The page " + site_path + " was not found", site_path, 0);
    const bool plain_code = LCase(site_path).ends_with(".js");
    // A page that declares its code page is read in it, and its includes with it.
    if (!plain_code) {
      if (std::string declared = DeclaredCharset(*bytes); !declared.empty()) codepage_ = declared;
    }
    const std::string text = DecodePageSource(std::move(*bytes), codepage_);
    int file = program_.lines.AddFile(site_path);
    writer_.Start(file);
    if (plain_code) {
      writer_.Code(text, file, 1);
      return;
    }
    stack_.push_back(site_path);
    Emit(text, file, site_path);
  }

 private:
  std::optional<std::string> ReadBytes(const std::string& site_path) {
    FileStamp stamp;
    std::optional<std::string> bytes = ReadStampedFile(SiteFilePath(site_root_, site_path), stamp);
    if (bytes) program_.files_read.push_back(std::move(stamp));
    return bytes;
  }

  std::optional<std::string> Read(const std::string& site_path) {
    std::optional<std::string> bytes = ReadBytes(site_path);
    if (!bytes) return std::nullopt;
    return DecodePageSource(std::move(*bytes), codepage_);
  }

  // One file in the page format, its lines counted from 1.
  void Emit(std::string_view text, int file, const std::string& site_path) {
    size_t pos = 0;
    int line = 1;
    size_t include = FindInclude(text, 0);
    while (pos < text.size()) {
      size_t code = text.find("<%", pos);
      // Searched again only once passed: a page without includes is not scanned once per block.
      if (include < pos) include = FindInclude(text, pos);
      size_t next = std::min(code, include);
      std::string_view literal = next == std::string_view::npos ? text.substr(pos) : text.substr(pos, next - pos);
      writer_.Literal(literal);
      if (int lines = CountLines(literal)) {
        line += lines;
        // The code that follows starts on a line of the program that maps to its own line.
        writer_.Break(file, line);
      }
      if (next == std::string_view::npos) break;
      if (next == include) {
        size_t end = Include(text, include, file, line, site_path);
        line += CountLines(text.substr(include, end - include));
        pos = end;
        continue;
      }
      size_t close = text.find("%>", code + 2);
      if (close == std::string_view::npos) {
        throw LocatedScriptError(err::kScriptSyntax, "The script block has no closing %>", site_path, line);
      }
      std::string_view inner = text.substr(code + 2, close - code - 2);
      if (inner.starts_with('@')) {
        std::string language = LanguageOf(inner);
        if (!language.empty() && language != "jscript" && language != "javascript") {
          throw LocatedScriptError(err::kInvalidCall,
                                   "Pages are written in JScript; the language " + language + " is not supported",
                                   site_path, line);
        }
      } else if (inner.starts_with('=')) {
        writer_.Raw(kWriteFunction);
        writer_.Raw("(");
        writer_.Code(inner.substr(1), file, line);
        // On a line of its own, so that a comment at the end of the expression cannot swallow it.
        writer_.Break(file, line + CountLines(inner));
        writer_.Raw(");");
      } else {
        writer_.Code(inner, file, line);
        writer_.Break(file, line + CountLines(inner));
      }
      line += CountLines(inner);
      pos = close + 2;
    }
  }

  // Raises `problem`, or records it when problems are collected: then the directive, from `start`
  // to `end`, stands for nothing, and reading goes on after it.
  size_t Refuse(LocatedScriptError problem, std::string_view text, size_t start, size_t end, int file, int line) {
    if (!include_problems_) throw problem;
    include_problems_->push_back(std::move(problem));
    writer_.Break(file, line + CountLines(text.substr(start, end - start)));
    return end;
  }

  // Puts in the file an include directive names; returns the end of the directive.
  size_t Include(std::string_view text, size_t start, int file, int line, const std::string& site_path) {
    std::optional<IncludeDirective> d = ParseInclude(text, start);
    if (!d) {
      // A directive that cannot be read ends at its "-->", or is only its "<!--" when it has none.
      size_t close = text.find("-->", start);
      return Refuse(LocatedScriptError(err::kScriptSyntax, "The include directive is not well formed", site_path, line),
                    text, start, close == std::string_view::npos ? start + 4 : close + 3, file, line);
    }
    std::string path = Replace(d->path, "\\", "/");
    std::optional<std::string> target = NormalizeSlashPath(path.starts_with('/') ? path : FolderOf(site_path) + path);
    if (!target) {
      return Refuse(LocatedScriptError(err::kPermissionDenied, "The include file " + d->path + " lies outside the site",
                                       site_path, line),
                    text, start, d->end, file, line);
    }
    if (std::find(stack_.begin(), stack_.end(), *target) != stack_.end() || stack_.size() >= kMaxIncludeDepth) {
      return Refuse(
          LocatedScriptError(err::kInvalidCall, "The include file " + d->path + " includes itself", site_path, line),
          text, start, d->end, file, line);
    }
    std::optional<std::string> included = Read(*target);
    if (!included) {
      return Refuse(
          LocatedScriptError(err::kFileNotFound, "The include file " + d->path + " was not found", site_path, line),
          text, start, d->end, file, line);
    }
    int included_file = program_.lines.AddFile(*target);
    writer_.Break(included_file, 1);
    stack_.push_back(*target);
    Emit(*included, included_file, *target);
    stack_.pop_back();
    writer_.Break(file, line + CountLines(text.substr(start, d->end - start)));
    return d->end;
  }

  const std::string& site_root_;
  std::string codepage_;  // the site's, or the one the page declares
  PageProgram& program_;
  ProgramWriter writer_;
  std::vector<std::string> stack_;  // the files being included, the page first
  std::vector<LocatedScriptError>* include_problems_;
};

// JScript's own source idioms, over the whole program: the blocks of a page and its includes are
// one script, so a @cc_on in one holds in those after it.
void ApplyJscriptIdioms(PageProgram& program) {
  try {
    program.code = ApplyConditionalCompilation(program.code);
  } catch (const LocatedScriptError& e) {
    LineMap::Origin origin = program.lines.Locate(e.line());
    throw LocatedScriptError(e.number(), e.description(), origin.file, origin.line);
  }
  program.code_as_written = program.code;
  program.code = RewriteAssignmentsToCalls(program.code);
}

}  // namespace

PageProgram LoadPageProgram(const std::string& site_root, std::string_view site_path, std::string_view codepage,
                            std::vector<LocatedScriptError>* include_problems) {
  std::string path(site_path);
  std::optional<std::string> normal = NormalizeSlashPath(path.starts_with('/') ? path : "/" + path);
  if (!normal) throw LocatedScriptError(err::kPermissionDenied, "The page " + path + " lies outside the site", path, 0);
  PageProgram program;
  Loader(site_root, codepage, program, include_problems).Load(*normal);
  ApplyJscriptIdioms(program);
  return program;
}

}  // namespace vrel
