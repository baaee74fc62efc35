// Lib_Fck's member table: the editor instance's properties, then its members, in interface order.
#include "vrel/admin/lib_fck.h"
#include "vrel/automation/class_tables.h"
#include "vrel/automation/member_list.h"

namespace vrel {

const MemberTable& LibFckTable() {
  static const MemberTable table = [] {
    MemberList<Lib_Fck> m;
    m.Field("sBasePath", &Lib_Fck::sBasePath);
    m.Field("sInstanceName", &Lib_Fck::sInstanceName);
    m.Field("sWidth", &Lib_Fck::sWidth);
    m.Field("sHeight", &Lib_Fck::sHeight);
    m.Field("sToolbarSet", &Lib_Fck::sToolbarSet);
    m.Field("sValue", &Lib_Fck::sValue);
    m.Field("vConfig", &Lib_Fck::vConfig);
    m.Field("oConfig", &Lib_Fck::oConfig);
    m.Procedure("Init", {}, [](Lib_Fck& fck, Args) { fck.Init(); });
    // The setters take their value by reference and leave it as it is.
    auto setter = [&m](const char* name, void (Lib_Fck::*set)(const Variant&)) {
      m.Property(name, kLet, nullptr, [set](Lib_Fck& fck, Args a) { (fck.*set)(a.back()); });
    };
    setter("BasePath", &Lib_Fck::BasePath);
    setter("instanceName", &Lib_Fck::instanceName);
    setter("Width", &Lib_Fck::Width);
    setter("Height", &Lib_Fck::Height);
    setter("ToolbarSet", &Lib_Fck::ToolbarSet);
    setter("Value", &Lib_Fck::Value);
    m.Procedure("Config", {Arg("ConfigKey"), Arg("ConfigValue")},
                [](Lib_Fck& fck, Args a) { fck.Config(a[0], a[1]); });
    m.Method("Create", {RefArg("instanceName")}, [](Lib_Fck& fck, Args a) { return fck.Create(a[0]); });
    m.Method("IsCompatible", {}, [](Lib_Fck& fck, Args) { return Variant(fck.IsCompatible()); });
    m.Method("ToNumericFormat", {RefArg("numberStr")},
             [](Lib_Fck& fck, Args a) { return fck.ToNumericFormat(a[0]); });
    m.Method("GetConfigFieldString", {}, [](Lib_Fck& fck, Args) { return fck.GetConfigFieldString(); });
    m.Method("EncodeConfig", {RefArg("valueToEncode")},
             [](Lib_Fck& fck, Args a) { return fck.EncodeConfig(a[0]); });
    return MemberTable("Lib_Fck", m.Take());
  }();
  return table;
}

Variant Lib_Fck::Invoke(std::string_view name, CallKind kind, std::span<Variant> args) {
  return LibFckTable().Invoke(*this, name, kind, args);
}

}  // namespace vrel
