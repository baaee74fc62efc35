// JScript's Date where it differs from the engine's, put on a page's Date when the page first
// names it (making the Date class costs a page more than the rest of its global):
//   - Date.parse also reads the forms of jscript_date_parse.h that the engine does not;
//   - getYear() gives the full year outside 1900-1999 (2009, not 109), as JScript does;
//   - getVarDate() gives the date as the library's date value (VT_DATE): passed to a library
//     member it is a date, written it reads as the host writes dates.
// `new Date(text)` reads with the engine's own parser: its constructor does not call Date.parse.
#pragma once

#include <js/Date.h>
#include <jsapi.h>

namespace vrel::js {

// Defines the page's "Date" binding that adds them on first use; throws when the engine cannot.
void DefineJscriptDates(JSContext* cx, JS::HandleObject global);

// A Date of the running page, for a date the library hands to the script: the engine's class
// made here would not have JScript's members. Throws when the engine cannot make one.
JSObject* NewPageDate(JSContext* cx, JS::ClippedTime time);

}  // namespace vrel::js
