// JScript's Enumerator: a walk over the items of a collection, as legacy pages loop over Request
// collections, a dictionary or a recordset's fields.
//
//   for (var e = new Enumerator(Request.Form); !e.atEnd(); e.moveNext()) Response.Write(e.item());
//
// What item() gives follows the classic host: the names of a collection that has keys (Request's
// collections, Session.Contents, a dictionary's keys), the items of any other collection (a
// recordset's fields), the elements of an array or a VBArray. The items are taken when the
// Enumerator is made. Anything else to enumerate raises 451 "Object not a collection".
#pragma once

#include <jsapi.h>

namespace vrel::js {

// The Enumerator constructor of the running page; throws when the engine cannot make it.
JSObject* NewEnumeratorConstructor(JSContext* cx);

}  // namespace vrel::js
