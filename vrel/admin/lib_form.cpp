// Lib members that write the administration form: the frame, the fields, the editor field, the
// buttons and the inline scripts. Each writes what its Global_Form builder returns, in one write.
#include <optional>

#include "vrel/admin/form_buttons.h"
#include "vrel/admin/form_fields.h"
#include "vrel/base/error.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/lib.h"

namespace vrel {
namespace {

void Write(const std::string& html) { HostResponse().Write(html); }

}  // namespace

void Lib::Frm_Init(const Variant& vAction, const Variant& vID) { Write(Global_Form::Frm_Init(vAction, vID)); }

void Lib::Frm_Term() { Write(Global_Form::Frm_Term()); }

void Lib::Frm_Label(const Variant& vLabel, const Variant& vHelp, const Variant& vID) {
  Write(Global_Form::Frm_Label(vLabel, vHelp, vID));
}

void Lib::Frm_Hidden(const Variant& vName, const Variant& vValue) {
  Write(Global_Form::Frm_Hidden(vName, vValue));
}

void Lib::Frm_Input(const Variant& vName, const Variant& vValue, const Variant& vValues,
                    const Variant& vWidth) {
  Write(Global_Form::Frm_Input(vName, vValue, vValues, vWidth));
}

void Lib::Frm_Date(const Variant& vName, const Variant& vValue, const Variant& vValues,
                   const Variant& vWidth) {
  Write(Global_Form::Frm_Date(vName, vValue, vValues, vWidth));
}

void Lib::Frm_PassWord(const Variant& vName, const Variant& vValue, const Variant& vValues,
                       const Variant& vWidth) {
  Write(Global_Form::Frm_PassWord(vName, vValue, vValues, vWidth));
}

void Lib::Frm_TextArea(const Variant& vName, const Variant& vValue, const Variant& vWidth,
                       const Variant& vHeight) {
  Write(Global_Form::Frm_TextArea(vName, vValue, vWidth, vHeight));
}

void Lib::Frm_Select(const Variant& vName, const Variant& vValue, const Variant& vValues,
                     const Variant& vSize) {
  Write(Global_Form::Frm_Select(vName, vValue, vValues, vSize));
}

// The settings stay on the shared editor object for later calls in the same request.
void Lib::Frm_Editor(const Variant& vName, const Variant& vValue, const Variant& vToolbar,
                     const Variant& vWidth, const Variant& vHeight) {
  if (!Fck) Raise(err::kObjectRequired);
  Fck->ToolbarSet(vToolbar.Text().empty() ? Variant("Basic") : vToolbar);
  Fck->Width(vWidth);
  Fck->Height(vHeight);
  Fck->Value(vValue);
  Variant name = vName;
  Write(Fck->Create(name).Text());
}

void Lib::Frm_Checkbox(const Variant& vName, const Variant& vValue, const Variant& vValues) {
  Write(Global_Form::Frm_Checkbox(vName, vValue, vValues));
}

void Lib::Frm_Radio(const Variant& vName, const Variant& vValue, const Variant& vValues) {
  Write(Global_Form::Frm_Radio(vName, vValue, vValues));
}

void Lib::Frm_Submit(const Variant& vValue, const Variant& vOther) {
  Write(Global_Form::Frm_Submit(vValue, vOther));
}

void Lib::Frm_Button(const Variant& vValue, const Variant& vOther) {
  Write(Global_Form::Frm_Button(vValue, vOther));
}

void Lib::Frm_Reset(const Variant& vValue, const Variant& vOther) {
  Write(Global_Form::Frm_Reset(vValue, vOther));
}

// The standard row: save (not the "提交" default of Frm_Submit), reset, and back one page.
void Lib::Frm_Btns() {
  Write(Global_Form::Frm_Submit("保存", ""));
  Write(Global_Form::Frm_Reset("重置", ""));
  Write(Global_Form::Frm_Button("返回", "onclick=\"javascript:history.go(-1);\""));
}

void Lib::Frm_Js(const Variant& vStr) { Write(Global_Form::Frm_Js(vStr)); }

void Lib::JS(const Variant& vStr) { Frm_Js(vStr); }

// Locks the field only on pages that edit an existing record (a request id above 0).
void Lib::Frm_State(const Variant& vID) {
  std::optional<int> order = Compare(This_id, 0);
  if (order && *order > 0) Frm_Js("$('" + vID.Text() + "').readOnly=true;");
}

}  // namespace vrel
