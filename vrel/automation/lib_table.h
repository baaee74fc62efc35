// Lib's member table: the groups of members each subsystem registers, put into interface order.
//
// A subsystem registers its Lib members in its own file, vrel/automation/lib_members_<group>.cpp,
// and adds one line for the group to the list in lib_table.cpp. A registered name that is not in
// the interface (lib_interface.cpp), or whose kinds differ from it, is a programming error that
// the first use of the table reports (std::logic_error).
#pragma once

#include <string_view>
#include <vector>

#include "vrel/automation/member_list.h"
#include "vrel/automation/member_table.h"

namespace vrel {

class Lib;
using LibMembers = MemberList<Lib>;

const MemberTable& LibTable();

// The interface names that no group registers yet, in interface order.
std::vector<std::string_view> MissingLibMembers();

}  // namespace vrel
