// Lib's members from the administration HTML: data tables, page chrome, form fields and buttons,
// the editor field and title styles.
#include "vrel/automation/lib_table.h"
#include "vrel/frame/lib.h"

namespace vrel {

void AddLibMembersAdmin(LibMembers& m) {
  m.Procedure("Table_Init", {Arg("vHead"), Arg("vClass", "")},
              [](Lib& lib, Args a) { lib.Table_Init(a[0], a[1]); });
  m.Procedure("Table_Item", {Arg("vValue")}, [](Lib& lib, Args a) { lib.Table_Item(a[0]); });
  m.Procedure("Table_Term", {}, [](Lib& lib, Args) { lib.Table_Term(); });
  m.Procedure("Header", {Arg("showHeader", true)}, [](Lib& lib, Args a) { lib.Header(a[0]); });
  m.Procedure("Footer", {Arg("showFooter", true)}, [](Lib& lib, Args a) { lib.Footer(a[0]); });
  m.Procedure("Search", {}, [](Lib& lib, Args) { lib.Search(); });

  m.Procedure("Frm_Init", {Arg("vAction", ""), Arg("vID", "")},
              [](Lib& lib, Args a) { lib.Frm_Init(a[0], a[1]); });
  m.Procedure("Frm_Term", {}, [](Lib& lib, Args) { lib.Frm_Term(); });
  m.Procedure("Frm_Label", {Arg("vLabel", ""), Arg("vHelp", ""), Arg("vID", "")},
              [](Lib& lib, Args a) { lib.Frm_Label(a[0], a[1], a[2]); });
  m.Procedure("Frm_Hidden", {Arg("vName"), Arg("vValue", "")},
              [](Lib& lib, Args a) { lib.Frm_Hidden(a[0], a[1]); });
  const std::vector<Param> input = {Arg("vName"), Arg("vValue", ""), Arg("vValues", ""), Arg("vWidth", 200)};
  m.Procedure("Frm_Input", input, [](Lib& lib, Args a) { lib.Frm_Input(a[0], a[1], a[2], a[3]); });
  m.Procedure("Frm_Date", input, [](Lib& lib, Args a) { lib.Frm_Date(a[0], a[1], a[2], a[3]); });
  m.Procedure("Frm_PassWord", input, [](Lib& lib, Args a) { lib.Frm_PassWord(a[0], a[1], a[2], a[3]); });
  m.Procedure("Frm_TextArea", {Arg("vName"), Arg("vValue", ""), Arg("vWidth", 400), Arg("vHeight", 80)},
              [](Lib& lib, Args a) { lib.Frm_TextArea(a[0], a[1], a[2], a[3]); });
  m.Procedure("Frm_Select", {Arg("vName"), Arg("vValue"), Arg("vValues", ""), Arg("vSize", 0)},
              [](Lib& lib, Args a) { lib.Frm_Select(a[0], a[1], a[2], a[3]); });
  m.Procedure("Frm_Editor",
              {Arg("vName"), Arg("vValue", ""), Arg("vToolbar", ""), Arg("vWidth", "100%"), Arg("vHeight", 300)},
              [](Lib& lib, Args a) { lib.Frm_Editor(a[0], a[1], a[2], a[3], a[4]); });
  m.Procedure("Frm_Checkbox", {Arg("vName"), Arg("vValue"), Arg("vValues")},
              [](Lib& lib, Args a) { lib.Frm_Checkbox(a[0], a[1], a[2]); });
  m.Procedure("Frm_Radio", {Arg("vName"), Arg("vValue"), Arg("vValues")},
              [](Lib& lib, Args a) { lib.Frm_Radio(a[0], a[1], a[2]); });

  m.Procedure("Frm_Submit", {Arg("vValue", "提交"), Arg("vOther", "")},
              [](Lib& lib, Args a) { lib.Frm_Submit(a[0], a[1]); });
  m.Procedure("Frm_Button", {Arg("vValue", "按钮"), Arg("vOther", "")},
              [](Lib& lib, Args a) { lib.Frm_Button(a[0], a[1]); });
  m.Procedure("Frm_Reset", {Arg("vValue", "重置"), Arg("vOther", "")},
              [](Lib& lib, Args a) { lib.Frm_Reset(a[0], a[1]); });
  m.Procedure("Frm_Btns", {}, [](Lib& lib, Args) { lib.Frm_Btns(); });
  m.Procedure("Frm_Js", {Arg("vStr")}, [](Lib& lib, Args a) { lib.Frm_Js(a[0]); });
  m.Procedure("JS", {Arg("vStr")}, [](Lib& lib, Args a) { lib.JS(a[0]); });
  m.Procedure("Frm_State", {Arg("vID")}, [](Lib& lib, Args a) { lib.Frm_State(a[0]); });

  m.Method("getstyle", {RefArg("Val"), RefArg("str"), Arg("Fontsize", 0)},
           [](Lib& lib, Args a) { return lib.getstyle(a[0], a[1], a[2]); });
  m.Method("getstyleval", {}, [](Lib& lib, Args) { return lib.getstyleval(); });
  m.Procedure("initcolor", {Arg("fid"), Arg("Style")}, [](Lib& lib, Args a) { lib.initcolor(a[0], a[1]); });
}

}  // namespace vrel
