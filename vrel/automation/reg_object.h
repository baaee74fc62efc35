// The regular-expression engine as scripts see it: the RegExp object (Lib's Reg), and the Matches,
// Match and SubMatches collections that Execute returns.
//
// A RegExpObject is a view of one RegExp instance: Lib.Reg hands scripts a view of the Lib's own
// engine, so a pattern a script sets is the pattern the library's members then see, and back.
#pragma once

#include <memory>

#include "vrel/automation/member_table.h"
#include "vrel/base/regex.h"

namespace vrel {

class RegExpObject : public TableObject {
 public:
  explicit RegExpObject(std::shared_ptr<RegExp> regexp) : regexp_(std::move(regexp)) {}

  const MemberTable& Members() const override;
  const std::shared_ptr<RegExp>& regexp() const { return regexp_; }

 private:
  std::shared_ptr<RegExp> regexp_;
};

// A script value viewing `regexp`; Nothing for a null pointer.
Variant RegExpVariant(std::shared_ptr<RegExp> regexp);

// The engine a script value views: null for Nothing, Null and Empty; 13 for any other value.
std::shared_ptr<RegExp> RegExpOf(const Variant& value);

}  // namespace vrel
