#include <js/CompilationAndEvaluation.h>
#include <js/CompileOptions.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/SourceText.h>
#include <js/experimental/JSStencil.h>

#include "vrel/automation/script_syntax.h"
#include "vrel/automation/spidermonkey/engine.h"
#include "vrel/automation/spidermonkey/text.h"

namespace vrel {

std::optional<ScriptSyntaxError> CheckScriptSyntax(std::string_view code, const std::string& name) {
  js::Engine& engine = js::ThreadEngine();
  if (engine.in_page()) return ScriptSyntaxError{0, "a page script runs on this thread"};
  JSContext* cx = engine.cx();
  engine.BeginPage(nullptr, name);
  std::optional<ScriptSyntaxError> error;
  {
    std::u16string units = js::ScriptUnits(code);
    JS::CompileOptions options(cx);
    options.setFileAndLine(name.c_str(), 1);
    JS::SourceText<char16_t> source;
    RefPtr<JS::Stencil> stencil;
    if (source.init(cx, units.data(), units.size(), JS::SourceOwnership::Borrowed)) {
      stencil = JS::CompileGlobalScriptToStencil(cx, options, source);
    }
    if (!stencil) {
      error.emplace();
      JS::RootedValue thrown(cx);
      if (JS_GetPendingException(cx, &thrown) && thrown.isObject()) {
        JS::RootedObject object(cx, &thrown.toObject());
        if (JSErrorReport* report = JS_ErrorFromException(cx, object)) {
          error->line = static_cast<int>(report->lineno);
          error->message = report->message() ? report->message().c_str() : "";
        }
      }
      if (error->message.empty()) error->message = "the page does not compile";
      JS_ClearPendingException(cx);
    }
  }
  engine.EndPage();
  return error;
}

}  // namespace vrel
