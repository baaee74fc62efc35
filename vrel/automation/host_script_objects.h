// The host objects as page scripts see them: Request, Response, Server, Session and Application of
// the running page, with the members classic pages use.
//
//   Request(name), Request.QueryString(name), Request.Form(name) (items: request_item.h),
//   Request.QueryString (the raw text), Request.Cookies(name), Request.ServerVariables(name)
//   Response.Write(value), End(), Redirect(url) (ends the page, as the classic host does), Clear(),
//   Flush(), AddHeader(name, value), Cookies(name) (response_cookie.h), CharSet, ContentType, Status,
//   CacheControl; Buffer, Expires and ExpiresAbsolute are accepted (the response is always
//   buffered and never cached by the host)
//   Server.CreateObject(progid), MapPath(path), URLEncode(text), HTMLEncode(text), ScriptTimeout
//   Session(name), Session.name, Session.Contents, SessionID, Timeout, Abandon()
//   Application(name), Application.name, Application.Contents, Lock(), UnLock()
//   Contents: Item(name or index from 1), Count, Key(index), Remove(name or index), RemoveAll()
// Session("name") = value is put through the default member (the page compiler rewrites an
// assignment to a call, jscript_default_put.h); Session.name = value and Session["name"] = value
// set the value too, where a member name (Timeout, Contents, ...) takes precedence over a value of
// that name.
#pragma once

#include <string>
#include <string_view>

#include "vrel/automation/member_table.h"
#include "vrel/base/object.h"
#include "vrel/base/variant.h"
#include "vrel/frame/host/object_context.h"

namespace vrel {

struct HostScriptObjects {
  ObjectPtr request;
  ObjectPtr response;
  ObjectPtr server;
  ObjectPtr session;
  ObjectPtr application;
};

HostScriptObjects MakeHostScriptObjects(const ObjectContext& context);

// The members of the host object a page script knows as the global `name` ("Request", "Response",
// "Server"); null for Session and Application, which take any name, and for other names.
const MemberTable* HostObjectMembers(std::string_view name);

// The text Response.Write writes for a value: "" for Empty and Null, "True" or "False", numbers
// and dates in their text form, the default value of an object (a field's value).
std::string ResponseText(const Variant& value);

}  // namespace vrel
