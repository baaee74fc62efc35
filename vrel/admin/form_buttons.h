// Text builders of the form buttons and inline scripts (module Global_Form).
//
// A caption is written into the value attribute as given; `vOther` is raw attribute text ("$this"
// stands for the running page) and, unless it holds a class attribute, the button gets its default
// class ("submit" for the submit button, "button" for the others).
#pragma once

#include <string>

#include "vrel/base/variant.h"

namespace vrel::Global_Form {

std::string Frm_Submit(const Variant& vValue, const Variant& vOther);
std::string Frm_Button(const Variant& vValue, const Variant& vOther);
std::string Frm_Reset(const Variant& vValue, const Variant& vOther);
// A script element around `vStr`, in which "$this?" stands for the running page and "?".
std::string Frm_Js(const Variant& vStr);

}  // namespace vrel::Global_Form
