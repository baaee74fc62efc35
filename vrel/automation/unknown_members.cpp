#include "vrel/automation/unknown_members.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "vrel/automation/class_tables.h"
#include "vrel/automation/component_progids.h"
#include "vrel/automation/host_script_objects.h"
#include "vrel/automation/jscript_tokens.h"
#include "vrel/automation/lib_table.h"
#include "vrel/base/text.h"
#include "vrel/frame/host/component_registry.h"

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
    // A component variable assigned anything else ("x = y.z" was left for now) is unsure.
    for (size_t k = 0; k < significant_.size(); ++k) {
      if (IsAssignment(k) && created_.contains(std::string(At(k).text)) && !CreatedAt(k + 2)) {
        unsure_.insert(std::string(At(k).text));
      }
    }
    // Then the variables that hold a companion of a Lib (var db = lib.DB), once the Libs are known.
    for (size_t k = 0; k < significant_.size(); ++k) {
      if (!IsAssignment(k) || CreatedAt(k + 2)) continue;
      const Companion* c = CompanionAt(k + 2);
      companions_[std::string(At(k).text)].insert(c && ExpressionEndsAt(k + 5) ? c : nullptr);
    }
    std::vector<UnknownMember> found;
    for (size_t k = 0; k + 2 < significant_.size(); ++k) {
      if (!IsWord(k) || Is(k - 1, ".") || !Is(k + 1, ".") || !IsWord(k + 2)) continue;
      const std::string name(At(k).text);
      size_t member = k + 2;
      const MemberTable* table = nullptr;
      std::string object = name;
      if (const Companion* c = CompanionAt(k); c && Is(k + 3, ".") && IsWord(k + 4)) {
        table = &c->table();  // lib.DB.Member
        object = c->object;
        member = k + 4;
      } else if (const Created* made = ComponentHeldBy(name)) {
        table = made->table;
        object = made->progid;
      } else if (const Companion* held = CompanionHeldBy(name)) {
        table = &held->table();
        object = held->object;
      } else if (!declared_.contains(name) && !unsure_.contains(name) && !companions_.contains(name)) {
        table = HostObjectMembers(name);
      }
      const std::string named(At(member).text);
      if (table && !table->has_fallback() && !table->Find(named)) found.push_back({object, named, LineOf(member)});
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
    // Anything else assigned makes a name unsure, except a companion of a Lib (the second pass).
    if (Is(k + 1, "=") && !Is(k + 2, "=")) {
      if (std::optional<Created> made = CreatedAt(k + 2)) {
        created_[name].insert(*made);
      } else if (!(IsWord(k + 2) && Is(k + 3, ".") && IsWord(k + 4))) {
        unsure_.insert(name);
      }
    }
  }

  // The companion object a Lib hands out as a property, with the class it is.
  struct Companion {
    std::string_view property;
    const char* object;
    const MemberTable& (*table)();
  };

  // "name =" at k, not "name ==" nor a property.
  bool IsAssignment(size_t k) const { return IsWord(k) && !Is(k - 1, ".") && Is(k + 1, "=") && !Is(k + 2, "="); }

  // A component a program creates by a literal ProgID, with its class's members (null when the
  // class describes none, or the host provides no such component).
  struct Created {
    std::string progid;  // as written
    const MemberTable* table = nullptr;
    bool operator<(const Created& other) const { return LCase(progid) < LCase(other.progid); }
  };

  // The component a variable holds when every assignment to it creates the same one.
  const Created* ComponentHeldBy(const std::string& name) const {
    auto it = created_.find(name);
    if (it == created_.end() || it->second.size() != 1 || unsure_.contains(name)) return nullptr;
    return &*it->second.begin();
  }

  bool IsLib(const std::string& name) const {
    const Created* made = ComponentHeldBy(name);
    return made && LCase(made->progid) == "vrel.lib";
  }

  // The companion named by "lib . Property" at k, where lib holds a Lib; null for anything else.
  const Companion* CompanionAt(size_t k) const {
    static const Companion kCompanions[] = {{"db", "Vrel.Lib_Record", &LibRecordTable},
                                            {"db1", "Vrel.Lib_Record1", &LibRecord1Table},
                                            {"prm", "Vrel.Lib_Config", &LibConfigTable},
                                            {"fck", "Vrel.Lib_Fck", &LibFckTable}};
    if (!IsWord(k) || Is(k - 1, ".") || !Is(k + 1, ".") || !IsWord(k + 2) || !IsLib(std::string(At(k).text))) {
      return nullptr;
    }
    const std::string property = LCase(At(k + 2).text);
    for (const Companion& c : kCompanions) {
      if (c.property == property) return &c;
    }
    return nullptr;
  }

  // The companion a variable holds when every assignment to it is the same companion.
  const Companion* CompanionHeldBy(const std::string& name) const {
    auto it = companions_.find(name);
    if (it == companions_.end() || it->second.size() != 1 || unsure_.contains(name) || created_.contains(name)) {
      return nullptr;
    }
    return *it->second.begin();
  }

  bool ExpressionEndsAt(size_t k) const {
    return k >= significant_.size() || Is(k, ";") || Is(k, "}") || Is(k, ",") || LineOf(k) > LineOf(k - 1);
  }

  // The component the tokens from k create, when they are Server.CreateObject("ProgID") or
  // new ActiveXObject("ProgID") and the end of the expression.
  std::optional<Created> CreatedAt(size_t k) const {
    size_t literal = 0;
    if (Is(k, "Server") && Is(k + 1, ".") && IsWord(k + 2) && LCase(At(k + 2).text) == "createobject" &&
        Is(k + 3, "(")) {
      literal = k + 4;
    } else if (Is(k, "new") && Is(k + 1, "ActiveXObject") && Is(k + 2, "(")) {
      literal = k + 3;
    } else {
      return std::nullopt;
    }
    if (literal >= significant_.size() || At(literal).kind != JscriptTokenKind::kString || !Is(literal + 1, ")") ||
        !ExpressionEndsAt(literal + 2)) {
      return std::nullopt;
    }
    std::string_view text = At(literal).text;
    if (text.size() < 2 || text.back() != text.front()) return std::nullopt;
    Created made{std::string(text.substr(1, text.size() - 2)), nullptr};
    made.table = ComponentMembers(made.progid);
    return made;
  }

  // The members of the component a ProgID names: the Lib's own table (a Lib is made only inside a
  // page run), else those of an object the registry makes for the asking.
  static const MemberTable* ComponentMembers(const std::string& progid) {
    if (LCase(progid) == "vrel.lib") return &LibTable();
    static std::mutex lock;
    static std::map<std::string, const MemberTable*> known;
    std::lock_guard<std::mutex> held(lock);
    auto [it, fresh] = known.try_emplace(LCase(progid), nullptr);
    if (!fresh) return it->second;
    try {
      RegisterAutomationComponents();
      if (std::optional<ComponentFactory> factory = ComponentRegistry::Instance().Find(progid)) {
        if (ObjectPtr object = (*factory)()) it->second = MemberTableOf(*object);
      }
    } catch (...) {
      // A component that cannot be made here is not checked.
    }
    return it->second;
  }

  std::string_view code_;
  std::vector<JscriptToken> tokens_;
  std::vector<size_t> significant_;  // indices of the significant tokens
  std::set<std::string> declared_;   // declared by the program: not a host global
  std::set<std::string> unsure_;     // parameters, and names assigned anything else
  std::map<std::string, std::set<Created>> created_;  // what each name is created as
  // What each name is assigned in the form "x = y.z": the companion, or null for anything else.
  std::map<std::string, std::set<const Companion*>> companions_;
};

}  // namespace

std::vector<UnknownMember> UnknownMembers(std::string_view code) { return Reader(code).Run(); }

}  // namespace vrel
