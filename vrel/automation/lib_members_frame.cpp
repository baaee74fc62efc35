// Lib's members from the component frame: the properties, lifecycle and request values, output
// and small helpers, dates.
#include "vrel/automation/lib_table.h"
#include "vrel/automation/reg_object.h"
#include "vrel/frame/lib.h"

namespace vrel {
namespace {

// Puts Lib's companion objects, request values, output helpers and date functions into its member
// list. ObjectField exposes a shared_ptr field as an object property: reading hands out the shared
// object itself, and assigning goes through AssignedObject, which raises before the field changes
// if the value is no object or has another class. The plain values are Variant fields read and
// written directly, and the rest are lambdas that forward to Lib.
template <class U>
void ObjectField(LibMembers& m, std::string name, std::shared_ptr<U> Lib::*field) {
  // The member pointer is captured by value because both lambdas live on in the table after this
  // call. The assigned value is the last argument, hence a.back().
  m.Property(
      std::move(name), kObjectProperty, [field](Lib& lib, Args) { return Variant(ObjectPtr(lib.*field)); },
      [field](Lib& lib, Args a) { lib.*field = AssignedObject<U>(a.back()); });
}

}  // namespace

void AddLibMembersFrame(LibMembers& m) {
  ObjectField(m, "Prm", &Lib::Prm);
  ObjectField(m, "Fck", &Lib::Fck);
  ObjectField(m, "DB", &Lib::DB);
  ObjectField(m, "DB1", &Lib::DB1);
  // Reg needs its own pair of lambdas because it passes through RegExpVariant and RegExpOf on its
  // way out and in, which ObjectField does not do.
  m.Property(
      "Reg", kObjectProperty, [](Lib& lib, Args) { return RegExpVariant(lib.Reg); },
      [](Lib& lib, Args a) {
        std::shared_ptr<RegExp> regexp = RegExpOf(a.back());
        // The check comes before the move, so a rejected assignment leaves the current Reg in
        // place.
        if (!regexp) Raise(err::kObjectRequired);
        lib.Reg = std::move(regexp);
      });
  ObjectField(m, "Fso", &Lib::Fso);
  // These fields accept let and set alike and store the value with no type check, so code that
  // reads them must cope with whatever a script has put there.
  m.Field("DataQuerys", &Lib::DataQuerys);
  m.Field("ScriptStart", &Lib::ScriptStart);
  m.Field("This", &Lib::This);
  m.Field("This_p", &Lib::This_p);
  m.Field("This_id", &Lib::This_id);
  m.Field("This_act", &Lib::This_act);
  m.Field("This_key", &Lib::This_key);
  m.Field("This_url", &Lib::This_url);
  m.Field("This_ajax", &Lib::This_ajax);
  m.Field("This_QS", &Lib::This_QS);
  m.Field("Errmsg", &Lib::Errmsg);

  m.Method("Version", {}, [](Lib& lib, Args) { return lib.Version(); });
  m.Method("DatabaseType", {}, [](Lib& lib, Args) { return lib.DatabaseType(); });
  m.Procedure("Term", {}, [](Lib& lib, Args) { lib.Term(); });
  m.Method("Getvar", {Arg("vAttr"), Arg("vlen", 0)}, [](Lib& lib, Args a) { return lib.Getvar(a[0], a[1]); });

  m.Procedure("ECHO", {Arg("vStr"), Arg("vBr", false)}, [](Lib& lib, Args a) { lib.ECHO(a[0], a[1]); });
  m.Procedure("Br", {}, [](Lib& lib, Args) { lib.Br(); });
  m.Procedure("Die", {Arg("vStr", "")}, [](Lib& lib, Args a) { lib.Die(a[0]); });
  m.Procedure("Go", {Arg("vUrl", ""), Arg("vJsTime", 0)}, [](Lib& lib, Args a) { lib.Go(a[0], a[1]); });
  m.Procedure("Alert", {Arg("vStr"), Arg("vUrl", "")}, [](Lib& lib, Args a) { lib.Alert(a[0], a[1]); });
  m.Method("RunTime", {Arg("vShowEnd", false)}, [](Lib& lib, Args a) { return lib.RunTime(a[0]); });
  // A script's arguments are values by the time they arrive, so both vB and vC have been evaluated
  // whichever one is chosen.
  m.Method("IIF", {Arg("vA"), Arg("vB"), Arg("vC", "")},
           [](Lib& lib, Args a) { return lib.IIF(a[0], a[1], a[2]); });
  m.Method("IsNum", {Arg("vStr")}, [](Lib& lib, Args a) { return Variant(lib.IsNum(a[0])); });
  m.Method("GetIP", {}, [](Lib& lib, Args) { return lib.GetIP(); });
  m.Method("StrLen", {Arg("vStr"), Arg("vNum", 0), Arg("vExt", "")},
           [](Lib& lib, Args a) { return lib.StrLen(a[0], a[1], a[2]); });

  m.Method("Timenow", {}, [](Lib& lib, Args) { return lib.Timenow(); });
  m.Method("GetDate", {Arg("vTime"), Arg("vFormat", "")},
           [](Lib& lib, Args a) { return lib.GetDate(a[0], a[1]); });
  m.Method("FormatDate", {Arg("vDate"), Arg("vFormat", "")},
           [](Lib& lib, Args a) { return lib.FormatDate(a[0], a[1]); });
  // Without an argument, FormatGMT receives the number -1, not an empty string as the other date
  // formatters do for vFormat.
  m.Method("FormatGMT", {Arg("vDate", -1)}, [](Lib& lib, Args a) { return lib.FormatGMT(a[0]); });
}

}  // namespace vrel
