#include "vrel/automation/page_runner.h"

#include <js/CompilationAndEvaluation.h>
#include <js/CompileOptions.h>
#include <js/Transcoding.h>
#include <js/experimental/JSStencil.h>

#include <unordered_map>

#include "vrel/automation/component_progids.h"
#include "vrel/automation/page_cache.h"
#include "vrel/automation/spidermonkey/compile_program.h"
#include "vrel/automation/spidermonkey/engine.h"
#include "vrel/automation/spidermonkey/page_limits.h"
#include "vrel/automation/spidermonkey/realm.h"
#include "vrel/automation/spidermonkey/script_object.h"
#include "vrel/automation/spidermonkey/text.h"
#include "vrel/frame/host/object_context.h"

namespace vrel {
namespace {

// A page run of the thread's engine, ended however the run ends.
class PageRun {
 public:
  PageRun(js::Engine& engine, const LineMap* lines, const std::string& compile_name, const Server* server)
      : engine_(engine), global_(engine.cx(), engine.BeginPage(lines, compile_name)) {
    engine.limits().Begin(server);
  }
  ~PageRun() { engine_.EndPage(); }
  PageRun(const PageRun&) = delete;
  PageRun& operator=(const PageRun&) = delete;

  JS::HandleObject global() const { return global_; }

 private:
  js::Engine& engine_;
  JS::RootedObject global_;
};

// Compiled pages as this thread's engine holds them: the process keeps each page's compiled form
// once, in the engine's transcoded format, and a thread reads it into a stencil of its own on
// first use, so that no page is parsed again on another thread.
struct ThreadStencil {
  std::weak_ptr<const CompiledPage> page;
  RefPtr<JS::Stencil> stencil;
};

std::unordered_map<std::string, ThreadStencil>& ThreadStencils() {
  thread_local std::unordered_map<std::string, ThreadStencil> stencils;
  return stencils;
}

}  // namespace

std::optional<ScriptFailure> RunPageScript(const std::string& site_root, std::string_view site_path,
                                           std::string_view codepage) {
  RegisterAutomationComponents();
  std::string path(site_path);
  std::shared_ptr<ObjectContext> context = CurrentObjectContext();
  if (!context) {
    return ScriptFailure{err::kCannotCreateObject, "A page script runs only while a host runs a page", path, 0};
  }
  js::Engine& engine = js::ThreadEngine();
  if (engine.in_page()) return ScriptFailure{err::kInvalidCall, "A page script already runs on this thread", path, 0};

  std::string key = site_root + '\n' + path + '\n' + std::string(codepage);
  std::shared_ptr<const CompiledPage> page = FindCompiledPage(key);
  std::shared_ptr<CompiledPage> fresh;
  std::u16string code;
  if (!page) {
    try {
      PageProgram program = LoadPageProgram(site_root, path, codepage);
      fresh = std::make_shared<CompiledPage>();
      fresh->compile_name = program.lines.files().front();
      fresh->lines = std::move(program.lines);
      fresh->files = std::move(program.files_read);
      code = js::ScriptUnits(program.code);
    } catch (const LocatedScriptError& e) {
      return e.Failure();
    } catch (const ScriptError& e) {
      return ScriptFailure{e.number(), e.description(), path, 0};
    }
  }
  const CompiledPage& compiled = page ? *page : *fresh;

  PageRun run(engine, &compiled.lines, compiled.compile_name, context->server.get());
  JSContext* cx = engine.cx();
  // A limit the page passed (page_limits.h) is its failure, whatever error the engine has pending.
  auto failed = [&] {
    if (auto failure = engine.limits().Failure(path)) return *failure;
    return js::TakePendingFailure(cx, engine);
  };
  try {
    js::PrepareRealm(cx, run.global(), *context);
  } catch (const ScriptError& e) {
    return ScriptFailure{e.number(), e.description(), path, 0};
  } catch (const PageEnd&) {
    return ScriptFailure{err::kOutOfMemory, ErrorDescription(err::kOutOfMemory), path, 0};
  }

  JS::CompileOptions options(cx);
  options.setFileAndLine(compiled.compile_name.c_str(), 1).setNoScriptRval(true);
  RefPtr<JS::Stencil> stencil;
  ThreadStencil& cached = ThreadStencils()[key];
  if (fresh) {
    stencil = js::CompileProgram(cx, options, code);
    if (!stencil) return failed();
    CountPageCompilation();
    // Shared only in a form every thread can read: a page that could not be written out is
    // compiled again on its next request rather than read back empty elsewhere.
    JS::TranscodeBuffer buffer;
    if (JS::EncodeStencil(cx, stencil, buffer) == JS::TranscodeResult::Ok) {
      fresh->bytecode.assign(reinterpret_cast<const char*>(buffer.begin()), buffer.length());
      StoreCompiledPage(key, fresh);
      cached = {fresh, stencil};
    }
    JS_ClearPendingException(cx);
  } else if (cached.stencil && cached.page.lock() == page) {
    stencil = cached.stencil;
  } else {
    JS::DecodeOptions decode(options);
    JS::TranscodeRange range(reinterpret_cast<const uint8_t*>(page->bytecode.data()), page->bytecode.size());
    if (JS::DecodeStencil(cx, decode, range, getter_AddRefs(stencil)) != JS::TranscodeResult::Ok || !stencil) {
      return failed();
    }
    cached = {page, stencil};
  }
  JS::InstantiateOptions instantiate(options);
  JS::RootedScript script(cx, JS::InstantiateGlobalStencil(cx, instantiate, stencil));
  if (!script) return failed();
  JS::RootedValue result(cx);
  bool completed = JS_ExecuteScript(cx, script, &result);
  // A page stopped by a limit fails even when its end looks like a page end.
  if (auto failure = engine.limits().Failure(path)) return failure;
  if (!completed && !engine.page_ended) return failed();
  return std::nullopt;
}

}  // namespace vrel
