/*
 * Gathers the members that each group registers, checks them against the interface and keeps them
 * in interface order as Lib's table. The group list is expanded twice, once to declare the
 * registration functions and once to call them. The assembled result is built on first use and
 * feeds both LibTable and MissingLibMembers. Lib's Invoke goes through that table, so a
 * registration mistake shows up as an exception on the first call.
 */
#include "vrel/automation/lib_table.h"

#include <stdexcept>
#include <unordered_map>

#include "vrel/automation/lib_interface.h"
#include "vrel/frame/lib.h"

// The groups of Lib members, one line each: GROUP(Name) is defined as AddLibMembers<Name> in
// vrel/automation/lib_members_<name>.cpp. (No static registration: a static library drops object
// files that nothing references.)
#define VREL_LIB_MEMBER_GROUPS(GROUP) \
  GROUP(Frame)                        \
  GROUP(Data)                         \
  GROUP(Admin)                        \
  GROUP(Lists)                        \
  GROUP(Cache)                        \
  GROUP(Files)                        \
  GROUP(Services)                     \
  GROUP(Templates)                    \
  GROUP(Text)                         \
  GROUP(Content)

namespace vrel {

#define VREL_DECLARE_GROUP(name) void AddLibMembers##name(LibMembers& members);
// GROUP(Files), for example, becomes a declaration of AddLibMembersFiles. A listed group that is
// defined nowhere fails at link time, because Assemble calls it.
VREL_LIB_MEMBER_GROUPS(VREL_DECLARE_GROUP)
#undef VREL_DECLARE_GROUP

namespace {

// The views in missing hold no text of their own, so the interface's names must outlive this
// object.
struct Assembled {
  std::vector<Member> members;
  std::vector<std::string_view> missing;
};

// Indexes the registrations by folded name, then walks the interface and moves each match into the
// result. The order of the groups therefore has no effect on the order of the table.
Assembled Assemble() {
  LibMembers registered;
#define VREL_ADD_GROUP(name) AddLibMembers##name(registered);
  VREL_LIB_MEMBER_GROUPS(VREL_ADD_GROUP)
#undef VREL_ADD_GROUP

  std::unordered_map<std::string, Member> by_name;
  for (Member& member : registered.members()) {
    std::string key = FoldMemberName(member.name);
    // Copied before the member is moved, because emplace may already have emptied it when a
    // duplicate is found and the message needs the name.
    std::string name = member.name;
    if (!by_name.emplace(key, std::move(member)).second) {
      throw std::logic_error("Lib: member " + name + " is registered twice");
    }
  }
  Assembled result;
  for (const InterfaceEntry& entry : LibInterface()) {
    auto it = by_name.find(FoldMemberName(entry.name));
    if (it == by_name.end()) {
      // An interface name without a registration is recorded, not treated as an error. Calling it
      // later raises 438, as Lib's table has no fallback.
      result.missing.push_back(entry.name);
      continue;
    }
    // The lookup ignored case, but the spelling must match exactly: registering "getfile" for the
    // interface's "GetFile" is found and then throws here.
    if (it->second.name != entry.name || it->second.kinds != entry.kinds) {
      throw std::logic_error("Lib: member " + it->second.name + " differs from the interface's " +
                             std::string(entry.name));
    }
    result.members.push_back(std::move(it->second));
    // Matched entries are erased so that whatever is left after the loop is known to be outside
    // the interface.
    by_name.erase(it);
  }
  if (!by_name.empty()) {
    throw std::logic_error("Lib: member " + by_name.begin()->second.name + " is not in the interface");
  }
  return result;
}

// If Assemble throws, the static stays uninitialised, so each later use runs it again and reports
// the same error.
const Assembled& Table() {
  static const Assembled assembled = Assemble();
  return assembled;
}

}  // namespace

const MemberTable& LibTable() {
  // The members are copied, since the assembled result is const and stays alive for the missing
  // names.
  static const MemberTable table("Lib", Table().members);
  return table;
}

std::vector<std::string_view> MissingLibMembers() { return Table().missing; }

Variant Lib::Invoke(std::string_view name, CallKind kind, std::span<Variant> args) {
  return LibTable().Invoke(*this, name, kind, args);
}

}  // namespace vrel
