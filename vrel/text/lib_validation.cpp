// Lib members for validation: Check against a named or the caller's pattern, and Replacex.
#include "vrel/base/text.h"
#include "vrel/frame/lib.h"
#include "vrel/text/lib_reg.h"
#include "vrel/text/validation_patterns.h"

namespace vrel {

bool Lib::Check(const Variant& vVal, const Variant& vPattern) {
  std::string pattern = vPattern.ToString();
  const char* named = NamedValidationPattern(LCase(pattern));
  RegExp& reg = LibReg(*this);
  // A caller's own pattern is used as given: its special characters are pattern syntax.
  reg.Pattern(named ? std::string(named) : std::move(pattern));
  return reg.Test(vVal.ToString());
}

Variant Lib::Replacex(const Variant& vStr, const Variant& vPattern, const Variant& vValue) {
  RegExp& reg = LibReg(*this);
  reg.Pattern(vPattern.ToString());
  return reg.Replace(vStr.ToString(), vValue.Text());
}

}  // namespace vrel
