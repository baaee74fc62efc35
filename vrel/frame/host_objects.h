// The host objects a Lib works through, attached at creation and dropped by Term.
//
// They are per-thread module state: every object on the thread reaches the same ones. After Term
// they are gone, and members that need them fail with "Object required".
#pragma once

#include <memory>

#include "vrel/frame/host/object_context.h"

namespace vrel {

// Takes the five host objects from the thread's object context; fails outside a page run.
void AttachHostObjects();
void ReleaseHostObjects();
bool HostObjectsAttached();

Request& HostRequest();
Response& HostResponse();
Server& HostServer();
Session& HostSession();
Application& HostApplication();

// True once the page has ended (Response.End ran).
bool PageEnded();

// Members that may have ended the page call this before they return to it: a page that has ended
// never runs another statement.
void ThrowIfPageEnded();

}  // namespace vrel
