// Text builders of the administration form fields (module Global_Form): each returns the HTML
// fragment that the Lib member of the same name writes.
//
// Names, labels, help texts, widths, actions and value lists are written as given (callers may pass
// markup); field values placed into a value attribute or a text area go through Server.HTMLEncode.
// A width or height that is empty or not a number takes the field's default. The builders read the
// request values (This, This_id, ...) of the current Lib and need the host's Server object.
#pragma once

#include <string>

#include "vrel/base/variant.h"

namespace vrel::Global_Form {

// The opening form tag. An empty action posts back to the running page for saving ("?act=up&id=...");
// an action that starts with "?" gets the running page in front; "$this" stands for the page.
std::string Frm_Init(const Variant& vAction, const Variant& vID);
std::string Frm_Term();
// A help text that starts with "_" is the label's id instead.
std::string Frm_Label(const Variant& vLabel, const Variant& vHelp, const Variant& vID);
std::string Frm_Hidden(const Variant& vName, const Variant& vValue);
// A numeric, non-empty `vValues` of Frm_Input and Frm_Date is the width; Frm_PassWord takes it as a
// one-item value list.
std::string Frm_Input(const Variant& vName, const Variant& vValue, const Variant& vValues,
                      const Variant& vWidth);
std::string Frm_Date(const Variant& vName, const Variant& vValue, const Variant& vValues,
                     const Variant& vWidth);
std::string Frm_PassWord(const Variant& vName, const Variant& vValue, const Variant& vValues,
                         const Variant& vWidth);
std::string Frm_TextArea(const Variant& vName, const Variant& vValue, const Variant& vWidth,
                         const Variant& vHeight);
// Without `vValues`, `vValue` is the value list too. A `vSize` other than 0 gives a multi-select list.
std::string Frm_Select(const Variant& vName, const Variant& vValue, const Variant& vValues,
                       const Variant& vSize);
std::string Frm_Checkbox(const Variant& vName, const Variant& vValue, const Variant& vValues);
std::string Frm_Radio(const Variant& vName, const Variant& vValue, const Variant& vValues);

}  // namespace vrel::Global_Form
