// Lib's members from the outbound services: HTTP fetch, text messages and mail, thumbnails.
#include "vrel/automation/lib_table.h"
#include "vrel/frame/lib.h"

namespace vrel {

// Registers the calls that fetch URLs, send messages and mail, and make thumbnails, each as a thin
// forwarder to Lib. Every entry returns Lib's result to the script.
void AddLibMembersServices(LibMembers& m) {
  m.Method("Geturl", {Arg("vUrl"), Arg("vType", "")}, [](Lib& lib, Args a) { return lib.Geturl(a[0], a[1]); });
  m.Method("Posturl", {Arg("vUrl"), Arg("vType", "")}, [](Lib& lib, Args a) { return lib.Posturl(a[0], a[1]); });
  m.Method("SMS", {Arg("vSendNum"), Arg("vContent"), Arg("vSendTime", "")},
           [](Lib& lib, Args a) { return lib.SMS(a[0], a[1], a[2]); });
  m.Method("Mail", {Arg("vUser"), Arg("vTitle"), Arg("vContent")},
           [](Lib& lib, Args a) { return lib.Mail(a[0], a[1], a[2]); });
  // Takes four to six arguments: with four, a[4] and a[5] are empty strings, while three or seven
  // raise 450 before Jpeg runs.
  m.Method("Jpeg", {Arg("vSource"), Arg("vSaveAS"), Arg("vWidth"), Arg("vHeight"), Arg("vA", ""), Arg("vB", "")},
           [](Lib& lib, Args a) { return lib.Jpeg(a[0], a[1], a[2], a[3], a[4], a[5]); });
}

}  // namespace vrel
