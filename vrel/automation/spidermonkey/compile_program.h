// A page program compiled by the engine, without running it.
#pragma once

#include <js/CompileOptions.h>
#include <js/experimental/JSStencil.h>
#include <jsapi.h>

#include <string_view>

namespace vrel::js {

// Null, with the engine's error pending, when the program does not compile.
RefPtr<JS::Stencil> CompileProgram(JSContext* cx, const JS::ReadOnlyCompileOptions& options, std::u16string_view code);

}  // namespace vrel::js
