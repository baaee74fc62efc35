#include "vrel/automation/spidermonkey/compile_program.h"

#include <js/SourceText.h>

namespace vrel::js {

RefPtr<JS::Stencil> CompileProgram(JSContext* cx, const JS::ReadOnlyCompileOptions& options, std::u16string_view code) {
  JS::SourceText<char16_t> source;
  if (!source.init(cx, code.data(), code.size(), JS::SourceOwnership::Borrowed)) return nullptr;
  // Functions compiled lazily would be parsed again from their text on every page that calls them,
  // since each page has a global of its own; compiled once, every page starts from their bytecode.
  JS::CompileOptions full(cx, options);
  full.setForceFullParse();
  return JS::CompileGlobalScriptToStencil(cx, full, source);
}

}  // namespace vrel::js
