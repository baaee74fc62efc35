#include "vrel/automation/spidermonkey/compile_program.h"

#include <js/SourceText.h>

namespace vrel::js {

RefPtr<JS::Stencil> CompileProgram(JSContext* cx, const JS::ReadOnlyCompileOptions& options, std::u16string_view code) {
  JS::SourceText<char16_t> source;
  if (!source.init(cx, code.data(), code.size(), JS::SourceOwnership::Borrowed)) return nullptr;
  return JS::CompileGlobalScriptToStencil(cx, options, source);
}

}  // namespace vrel::js
