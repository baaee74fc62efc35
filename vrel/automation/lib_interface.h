// The interface of Lib: all its members in interface order, with the kinds of call each answers.
//
// This is the one place that keeps that order. A property holding a Variant answers get, let and
// set; one holding an object get and set; the rest are methods. Counted by call kind, as the
// automation interface counts its entries, the list has 151 entries (17 properties, 106 methods).
#pragma once

#include <span>
#include <string_view>

namespace vrel {

struct InterfaceEntry {
  std::string_view name;
  unsigned kinds;  // MemberKind flags
};

std::span<const InterfaceEntry> LibInterface();

}  // namespace vrel
