// Lib_Fck: embedding of the rich-text editor (the Fck property of Lib).
//
// It holds one editor instance's settings and builds the HTML that embeds the editor's page in a
// form: a hidden field with the content under the instance name, a hidden field with the extra
// configuration and the editor frame; or, for a browser that cannot run the editor, a text area
// under the instance name. The editor's own files are served from "fckeditor/" under the Src setting.
//
//   lib.Fck->ToolbarSet("Basic");
//   lib.Fck->Value("<p>text</p>");
//   Variant name = "content";
//   lib.ECHO(lib.Fck->Create(name));
#pragma once

#include "vrel/base/object.h"
#include "vrel/base/variant.h"

namespace vrel {

class Lib_Fck : public Object {
 public:
  std::string TypeName() const override { return "Lib_Fck"; }
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override;

  Variant sBasePath;      // kept for callers; the markup is built from the Src setting
  Variant sInstanceName;  // kept for callers; Create takes the name as its argument
  Variant sWidth;
  Variant sHeight;
  Variant sToolbarSet;
  Variant sValue;
  Variant vConfig;  // not used
  Variant oConfig;  // a "Scripting.Dictionary": extra editor configuration, key to value

  // Takes the editor's defaults; reads the Src setting as it stands on the thread and creates the
  // configuration dictionary through Server.CreateObject, so it needs the host objects.
  void Init();

  void BasePath(const Variant& value) { sBasePath = value; }
  void instanceName(const Variant& value) { sInstanceName = value; }
  void Width(const Variant& value) { sWidth = value; }
  void Height(const Variant& value) { sHeight = value; }
  void ToolbarSet(const Variant& value) { sToolbarSet = value; }
  // Empty and Null become "".
  void Value(const Variant& value);

  // Adds a configuration pair; a key that is present raises the dictionary's 457.
  void Config(const Variant& ConfigKey, const Variant& ConfigValue);

  // The embedding HTML for the instance `instanceName` (read only).
  Variant Create(Variant& instanceName);

  // From the request's user agent: Internet Explorer 5.5 or later (not on a Mac, not Opera), or a
  // Gecko browser built on 2003-02-10 or later.
  bool IsCompatible();

  // `numberStr` with the server's decimal separator (read only).
  Variant ToNumericFormat(Variant& numberStr);

  // The configuration pairs as "key=value", joined with "&amp;", in the order they were added.
  Variant GetConfigFieldString();

  // "True"/"False" for a Boolean; otherwise the text with "&", "=" and '"' as %26, %3D and %22.
  Variant EncodeConfig(Variant& valueToEncode);
};

}  // namespace vrel
