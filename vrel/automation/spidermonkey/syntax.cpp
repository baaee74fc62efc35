#include "vrel/automation/script_syntax.h"
#include "vrel/automation/spidermonkey/compile_program.h"
#include "vrel/automation/spidermonkey/engine.h"
#include "vrel/automation/spidermonkey/error_fields.h"
#include "vrel/automation/spidermonkey/script_object.h"
#include "vrel/automation/spidermonkey/text.h"

namespace vrel {

std::optional<ScriptSyntaxError> CheckScriptSyntax(std::string_view code, const std::string& name) {
  js::Engine& engine = js::ThreadEngine();
  if (engine.in_page()) return ScriptSyntaxError{0, "a page script runs on this thread"};
  JSContext* cx = engine.cx();
  // A global of its own, without the host's objects: nothing runs, and the lines stay the program's.
  engine.BeginPage(nullptr, name);
  std::optional<ScriptSyntaxError> error;
  {
    JS::CompileOptions options(cx);
    options.setFileAndLine(name.c_str(), 1);
    if (!js::CompileProgram(cx, options, js::ScriptUnits(code))) {
      // This global has no error fields: JScript's code and words come from the error itself.
      JS::RootedValue thrown(cx);
      js::JscriptError jscript;
      if (JS_GetPendingException(cx, &thrown) && thrown.isObject()) {
        JS::RootedObject object(cx, &thrown.toObject());
        jscript = js::JscriptErrorOf(cx, object);
      }
      ScriptFailure failure = js::TakePendingFailure(cx, engine);
      std::string message = jscript.code ? jscript.description + " (" + std::to_string(jscript.code) + ")"
                                         : failure.description;
      error = ScriptSyntaxError{failure.line, std::move(message)};
    }
  }
  engine.EndPage();
  return error;
}

}  // namespace vrel
