// "Test.Probe": a component for script tests that hands values to scripts and takes them back,
// with a default member, a by-reference parameter and a call back into the script.
#pragma once

#include "vrel/automation/member_list.h"
#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/base/variant_array.h"
#include "vrel/frame/host/component_registry.h"

namespace vrel::testing {

class Probe : public TableObject {
 public:
  Variant stored;

  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberList<Probe> m;
      m.Getter("Item", [](Probe&, Args a) { return Variant("item " + a[0].Text()); }, {Arg("index")}).Default();
      m.Field("Stored", &Probe::stored);
      m.Method("Echo", {Arg("value")}, [](Probe&, Args a) { return a[0]; });
      m.Method("TypeOf", {Arg("value")}, [](Probe&, Args a) { return Variant(a[0].TypeName()); });
      m.Method("Text", {Arg("value")}, [](Probe&, Args a) { return Variant(a[0].ToString()); });
      m.Method("Join", {Arg("a"), Arg("b", "B"), Arg("c", "C")},
               [](Probe&, Args a) { return Variant(a[0].Text() + a[1].Text() + a[2].Text()); });
      m.Method("Twice", {RefArg("value"), Arg("by_value", 0)}, [](Probe&, Args a) {
        a[0] = a[0].ToDouble() * 2;
        a[1] = "changed";
        return Variant();
      });
      m.Method("Grid", {}, [](Probe&, Args) {
        VariantArray grid(VariantArray::Bound{1, 2}, VariantArray::Bound{0, 2});
        for (int32_t r = 0; r <= 2; ++r) {
          for (int32_t c = 1; c <= 2; ++c) grid.At(c, r) = Variant(std::to_string(c) + "," + std::to_string(r));
        }
        return Variant(std::move(grid));
      });
      m.Method("Date", {}, [](Probe&, Args) { return Variant::Date(40098.336840277778); });  // 2009-10-12 8:05:03
      m.Method("Values", {}, [](Probe&, Args) {
        return Variant(VariantArray({Variant(int16_t{7}), Variant::Byte(200), Variant::Currency(12345), Variant(0.5f),
                                     Variant(true), Variant::Null(), Variant(), Variant("字")}));
      });
      m.Method("Length", {Arg("text")}, [](Probe&, Args a) { return Variant(Len(a[0].ToString())); });
      m.Method("Raw", {}, [](Probe&, Args) { return Variant("a\xB0" "b"); });
      m.Method("IsRaw", {Arg("text")}, [](Probe&, Args a) { return Variant(a[0].ToString() == "a\xB0" "b"); });
      m.Method("Fail", {Arg("number"), Arg("description", "")}, [](Probe&, Args a) -> Variant {
        if (a[1].Text().empty()) Raise(a[0].ToLong());
        Raise(a[0].ToLong(), a[1].Text());
      });
      m.Method("Call", {Arg("target"), Arg("argument", Variant())}, [](Probe&, Args a) {
        Variant argument = a[1];
        return a[0].ToObject()->Invoke("", CallKind::Method, std::span<Variant>(&argument, 1));
      });
      m.Method("CallMember", {Arg("target"), Arg("name")}, [](Probe&, Args a) {
        return a[0].ToObject()->Invoke(a[1].ToString(), CallKind::Method, {});
      });
      m.Method("Read", {Arg("target"), Arg("name")}, [](Probe&, Args a) {
        return a[0].ToObject()->Invoke(a[1].ToString(), CallKind::PropertyGet, {});
      });
      return MemberTable("Probe", m.Take());
    }();
    return table;
  }
};

// Registers Test.Probe while it lives.
class ProbeComponent {
 public:
  ProbeComponent() : override_("Test.Probe", [] { return std::make_shared<Probe>(); }) {}

 private:
  RegistryOverride override_;
};

}  // namespace vrel::testing
