// Library objects as scripts see them: a proxy whose reads, writes and calls go to the object's
// members by name, without regard to case.
//   - an object the library keeps (lib.Prm, lib.DB, Request) is one proxy for the whole page, so
//     that lib.Prm === lib.Prm as with an automation object; one made for the call that hands it
//     over (a field, a new component) gets a proxy of its own;
//   - a method reads as a function bound to the object, the same one on every read;
//   - a property without index parameters reads as its value; one with index parameters as a
//     function of them (Request.QueryString("id")) that also reads as the value without any;
//   - an assignment is a let, or a set when the value is an object;
//   - calling the object itself calls its default member: rs(0), rs("title"), Session("user");
//   - valueOf and toString give the default member's value where the class has one, so that
//     "" + field and field == 5 read the field's value;
//   - an unknown name raises 438, as a misspelt member of an automation object does.
// Arguments a call leaves out take the member's defaults; a ByRef box passed for a by-reference
// parameter receives the value the member left there. An object whose class has no member table
// is asked by probing: a PropertyGet that raises 438 marks a method, 450 a property with
// parameters.
#pragma once

#include <jsapi.h>

#include "vrel/automation/spidermonkey/engine.h"
#include "vrel/base/object.h"

namespace vrel::js {

// The proxy of `object` in the running page; throws when the engine cannot make one.
JSObject* ProxyFor(JSContext* cx, ObjectPtr object);
// The library object behind a proxy; null for any other object.
ObjectPtr ProxiedObject(JSObject* object);

// Made once per page run: the prototype of property functions, and the valueOf and toString
// that proxies answer with.
void MakeProxyRealmValues(JSContext* cx, RealmValues& values);

}  // namespace vrel::js
