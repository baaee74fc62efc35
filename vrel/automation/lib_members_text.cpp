// Lib's members from the text utilities: validation, conversions, digests, encodings and random
// strings.
#include "vrel/automation/lib_table.h"
#include "vrel/frame/lib.h"

namespace vrel {

// Registers random strings, digests, encodings, pattern checks and text conversions, each
// forwarding to the Lib method of the same name.
void AddLibMembersText(LibMembers& m) {
  m.Method("Rand", {Arg("vlen"), Arg("vType", "")}, [](Lib& lib, Args a) { return lib.Rand(a[0], a[1]); });
  // The explicit int16_t makes the default a 16-bit integer; a bare 32 would be an int.
  m.Method("MD5", {Arg("vStr"), Arg("vlen", int16_t{32})}, [](Lib& lib, Args a) { return lib.MD5(a[0], a[1]); });
  m.Method("EnCode", {Arg("vStr")}, [](Lib& lib, Args a) { return lib.EnCode(a[0]); });
  m.Method("DeCode", {Arg("vStr")}, [](Lib& lib, Args a) { return lib.DeCode(a[0]); });
  m.Method("Check", {Arg("vVal"), Arg("vPattern")},
           [](Lib& lib, Args a) { return Variant(lib.Check(a[0], a[1])); });
  m.Method("Replacex", {Arg("vStr"), Arg("vPattern"), Arg("vValue", "")},
           [](Lib& lib, Args a) { return lib.Replacex(a[0], a[1], a[2]); });
  m.Method("LetterFilter", {Arg("str")}, [](Lib& lib, Args a) { return lib.LetterFilter(a[0]); });
  m.Method("Japan", {Arg("str")}, [](Lib& lib, Args a) { return lib.Japan(a[0]); });
  // Variant() is a default that holds Empty, so vData may be left out. Arg("vData") alone would
  // have no default and make it required.
  m.Method("Pinyin", {Arg("vStr"), Arg("vData", Variant())},
           [](Lib& lib, Args a) { return lib.Pinyin(a[0], a[1]); });
}

}  // namespace vrel
