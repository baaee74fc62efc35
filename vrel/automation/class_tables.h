// The member tables of the library's classes, and the lookup that finds the table of an object.
#pragma once

#include <optional>

#include "vrel/automation/member_table.h"

namespace vrel {

const MemberTable& LibConfigTable();
const MemberTable& LibRecordTable();
const MemberTable& LibRecord1Table();
const MemberTable& LibFckTable();
const MemberTable& FileSystemObjectTable();

// The table that describes the class of `object`: a TableObject's own, or the one listed for its
// class in class_tables.cpp. Null for a class without a table: it answers Invoke on its own, and
// callers learn its members by probing (PropertyGet raises 438 for a method).
const MemberTable* MemberTableOf(const Object& object);

// The value of the object's default member read without arguments (a field's Value); nullopt
// when it has none, or none that reads without arguments.
std::optional<Variant> DefaultValue(Object& object);

}  // namespace vrel
