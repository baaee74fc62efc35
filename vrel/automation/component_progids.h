// The library's classes as components of Server.CreateObject: Vrel.Lib, Vrel.Lib_Config,
// Vrel.Lib_Record, Vrel.Lib_Record1, Vrel.Lib_Fck, and VBScript.RegExp (a RegExp of the
// library's pattern dialect, Global and IgnoreCase off).
//
// Hosts call RegisterAutomationComponents at start-up (RunPageScript calls it too); only the first
// call registers, so a test's RegistryOverride made after it stays in force. An unknown ProgID
// raises 429, "ActiveX component can't create object"; Vrel.Lib outside a page run raises 429 too.
#pragma once

namespace vrel {

void RegisterAutomationComponents();

}  // namespace vrel
