#include "vrel/automation/unknown_members.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "vrel/automation/class_tables.h"
#include "vrel/automation/component_progids.h"
#include "vrel/automation/created_progids.h"
#include "vrel/automation/host_script_objects.h"
#include "vrel/automation/jscript_tokens.h"
#include "vrel/automation/lib_table.h"
#include "vrel/base/text.h"
#include "vrel/frame/host/component_registry.h"

namespace vrel {
namespace {

// The members of the component a ProgID names: the Lib's own table (a Lib is made only inside a
// page run), else those of an object the registry makes for the asking; null when the class
// describes none or the host provides no such component.
const MemberTable* ComponentMembers(std::string_view progid) {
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

// An object whose class the reader is sure of: its name for messages and its members.
struct Known {
  std::string object;
  const MemberTable* table = nullptr;
  bool operator==(const Known& other) const { return object == other.object && table == other.table; }
};

// The companions a Lib hands out as properties, with their classes.
struct Companion {
  std::string_view property;  // lower case
  const char* object;
  const MemberTable& (*table)();
};
constexpr Companion kCompanions[] = {{"db", "Vrel.Lib_Record", &LibRecordTable},
                                     {"db1", "Vrel.Lib_Record1", &LibRecord1Table},
                                     {"prm", "Vrel.Lib_Config", &LibConfigTable},
                                     {"fck", "Vrel.Lib_Fck", &LibFckTable}};

class Reader {
 public:
  explicit Reader(std::string_view code) : code_(code), tokens_(SignificantJscriptTokens(code)) {}

  std::vector<UnknownMember> Run() {
    for (size_t k = 0; k < tokens_.size(); ++k) Learn(k);
    // Components first: a companion's variable needs to know its Lib.
    ResolveVariables([&](size_t k) { return CreatedAt(k); });
    ResolveVariables([&](size_t k) { return EndsBefore(k + 3) ? CompanionAt(k) : std::nullopt; });
    std::vector<UnknownMember> found;
    for (size_t k = 0; k + 2 < tokens_.size(); ++k) {
      if (!IsWord(k) || Is(k - 1, ".") || !Is(k + 1, ".") || !IsWord(k + 2)) continue;
      size_t member = k + 2;
      std::optional<Known> known = CompanionAt(k);
      if (known && Is(k + 3, ".") && IsWord(k + 4)) {
        member = k + 4;  // lib.DB.Member
      } else {
        known = KnownAs(std::string(At(k).text));
      }
      if (!known || !known->table || known->table->has_fallback()) continue;
      if (!known->table->Find(At(member).text)) found.push_back({known->object, std::string(At(member).text), LineOf(member)});
    }
    return found;
  }

 private:
  const JscriptToken& At(size_t k) const { return tokens_[k]; }
  bool Is(size_t k, std::string_view text) const { return k < tokens_.size() && tokens_[k].text == text; }
  bool IsWord(size_t k) const { return k < tokens_.size() && tokens_[k].kind == JscriptTokenKind::kWord; }
  int LineOf(size_t k) const {
    const auto at = tokens_[k].text.data() - code_.data();
    return static_cast<int>(std::count(code_.begin(), code_.begin() + at, '\n'));
  }
  // Where an expression that ended just before k may end: the next statement or element.
  bool EndsBefore(size_t k) const {
    return k >= tokens_.size() || Is(k, ";") || Is(k, "}") || Is(k, ",") || LineOf(k) > LineOf(k - 1);
  }

  // What the token at k tells of the names: parameters, declarations and assignments.
  void Learn(size_t k) {
    if (!IsWord(k)) return;
    if (Is(k, "function")) {
      size_t open = k + 1;
      if (IsWord(open)) declared_.insert(std::string(At(open++).text));
      for (size_t p = open + 1; Is(open, "(") && p < tokens_.size() && !Is(p, ")"); ++p) {
        if (IsWord(p)) unsure_.insert(std::string(At(p).text));
      }
    } else if (Is(k, "catch") && Is(k + 1, "(") && IsWord(k + 2)) {
      unsure_.insert(std::string(At(k + 2).text));
    } else if (!Is(k - 1, ".")) {
      if (Is(k - 1, "var")) declared_.insert(std::string(At(k).text));
      // "name =", not "name ==": what is assigned starts after the "=".
      if (Is(k + 1, "=") && !Is(k + 2, "=")) assigned_[std::string(At(k).text)].push_back(k + 2);
    }
  }

  // Gives each variable the object `object_at` finds at every value assigned to it, when it is the
  // same one every time.
  template <typename ObjectAt>
  void ResolveVariables(ObjectAt object_at) {
    for (const auto& [name, values] : assigned_) {
      if (unsure_.contains(name) || variables_.contains(name)) continue;
      std::optional<Known> held;
      for (size_t value : values) {
        std::optional<Known> known = object_at(value);
        if (!known || (held && !(*held == *known))) {
          held.reset();
          break;
        }
        held = known;
      }
      if (held) variables_[name] = *held;
    }
  }

  // What the program's name holds, when it is sure: a variable resolved above, or a host global
  // that the program neither declares nor assigns nor takes as a parameter.
  std::optional<Known> KnownAs(const std::string& name) const {
    if (unsure_.contains(name)) return std::nullopt;
    if (auto it = variables_.find(name); it != variables_.end()) return it->second;
    if (declared_.contains(name) || assigned_.contains(name)) return std::nullopt;
    if (const MemberTable* table = HostObjectMembers(name)) return Known{name, table};
    return std::nullopt;
  }

  // The component created at k by a literal ProgID, when the expression ends with the call.
  std::optional<Known> CreatedAt(size_t k) const {
    std::optional<ProgIdCreation> created = ProgIdCreationAt(tokens_, k);
    if (!created || !EndsBefore(created->end)) return std::nullopt;
    return Known{std::string(created->progid), ComponentMembers(created->progid)};
  }

  // The companion named by "lib . Property" at k, where lib holds a Lib.
  std::optional<Known> CompanionAt(size_t k) const {
    if (!IsWord(k) || Is(k - 1, ".") || !Is(k + 1, ".") || !IsWord(k + 2)) return std::nullopt;
    std::optional<Known> lib = KnownAs(std::string(At(k).text));
    if (!lib || lib->table != &LibTable()) return std::nullopt;
    const std::string property = LCase(At(k + 2).text);
    for (const Companion& c : kCompanions) {
      if (c.property == property) return Known{c.object, &c.table()};
    }
    return std::nullopt;
  }

  std::string_view code_;
  std::vector<JscriptToken> tokens_;                     // the significant ones
  std::set<std::string> declared_;                       // declared by the program: not a host global
  std::set<std::string> unsure_;                         // parameters of functions and catch clauses
  std::map<std::string, std::vector<size_t>> assigned_;  // where each name's assigned values start
  std::map<std::string, Known> variables_;               // the names whose object is sure
};

}  // namespace

std::vector<UnknownMember> UnknownMembers(std::string_view code) { return Reader(code).Run(); }

}  // namespace vrel
