#include "vrel/automation/unknown_members.h"

#include <algorithm>
#include <set>

#include "vrel/automation/host_script_objects.h"
#include "vrel/automation/jscript_tokens.h"
#include "vrel/automation/lib_table.h"
#include "vrel/base/text.h"

namespace vrel {
namespace {

class Reader {
 public:
  explicit Reader(std::string_view code) : code_(code), tokens_(TokenizeJscript(code)) {
    for (size_t i = 0; i < tokens_.size(); ++i) {
      if (tokens_[i].Significant()) significant_.push_back(i);
    }
  }

  std::vector<UnknownMember> Run() {
    for (size_t k = 0; k < significant_.size(); ++k) Learn(k);
    std::vector<UnknownMember> found;
    for (size_t k = 0; k + 2 < significant_.size(); ++k) {
      if (!IsWord(k) || Is(k - 1, ".") || !Is(k + 1, ".") || !IsWord(k + 2)) continue;
      const std::string name(At(k).text), member(At(k + 2).text);
      if (unsure_.contains(name)) continue;
      const MemberTable* table = nullptr;
      std::string object = name;
      if (libs_.contains(name)) {
        table = &LibTable();
        object = "Vrel.Lib";
      } else if (!declared_.contains(name)) {
        table = HostObjectMembers(name);
      }
      if (table && !table->has_fallback() && !table->Find(member)) {
        found.push_back({object, member, LineOf(k + 2)});
      }
    }
    return found;
  }

 private:
  const JscriptToken& At(size_t k) const { return tokens_[significant_[k]]; }
  bool Is(size_t k, std::string_view text) const { return k < significant_.size() && At(k).text == text; }
  bool IsWord(size_t k) const { return k < significant_.size() && At(k).kind == JscriptTokenKind::kWord; }
  int LineOf(size_t k) const {
    const auto at = At(k).text.data() - code_.data();
    return static_cast<int>(std::count(code_.begin(), code_.begin() + at, '\n'));
  }

  // What the token at k tells of the names: parameters, declarations and assignments.
  void Learn(size_t k) {
    if (!IsWord(k)) return;
    std::string_view word = At(k).text;
    if (word == "function") {
      size_t open = k + 1;
      if (IsWord(open)) declared_.insert(std::string(At(open++).text));
      if (!Is(open, "(")) return;
      for (size_t p = open + 1; p < significant_.size() && !Is(p, ")"); ++p) {
        if (IsWord(p)) unsure_.insert(std::string(At(p).text));
      }
      return;
    }
    if (word == "catch" && Is(k + 1, "(") && IsWord(k + 2)) {
      unsure_.insert(std::string(At(k + 2).text));
      return;
    }
    if (Is(k - 1, ".")) return;
    const std::string name(word);
    if (k > 0 && Is(k - 1, "var")) declared_.insert(name);
    if (Is(k + 1, "=") && !Is(k + 2, "=")) {
      if (CreatesLib(k + 2)) {
        libs_.insert(name);
      } else {
        unsure_.insert(name);
      }
    }
  }

  // Whether the tokens from k are Server.CreateObject("Vrel.Lib") and the end of the expression.
  bool CreatesLib(size_t k) const {
    if (!Is(k, "Server") || !Is(k + 1, ".") || !IsWord(k + 2) || LCase(At(k + 2).text) != "createobject" ||
        !Is(k + 3, "(") || k + 4 >= significant_.size() || At(k + 4).kind != JscriptTokenKind::kString ||
        !Is(k + 5, ")")) {
      return false;
    }
    std::string_view literal = At(k + 4).text;
    if (literal.size() < 2 || LCase(literal.substr(1, literal.size() - 2)) != "vrel.lib") return false;
    return k + 6 >= significant_.size() || Is(k + 6, ";") || Is(k + 6, "}") || Is(k + 6, ",") ||
           LineOf(k + 6) > LineOf(k + 5);
  }

  std::string_view code_;
  std::vector<JscriptToken> tokens_;
  std::vector<size_t> significant_;  // indices of the significant tokens
  std::set<std::string> declared_;   // declared by the program: not a host global
  std::set<std::string> unsure_;     // parameters, and names assigned anything else
  std::set<std::string> libs_;       // assigned a Lib
};

}  // namespace

std::vector<UnknownMember> UnknownMembers(std::string_view code) { return Reader(code).Run(); }

}  // namespace vrel
