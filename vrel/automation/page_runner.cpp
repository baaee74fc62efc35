#include "vrel/automation/page_runner.h"

#include <cstring>

#include "vrel/automation/cesu8.h"
#include "vrel/automation/component_progids.h"
#include "vrel/automation/js_engine.h"
#include "vrel/automation/js_realm.h"
#include "vrel/automation/js_script_object.h"
#include "vrel/automation/page_cache.h"
#include "vrel/base/drive_map.h"
#include "vrel/frame/host/object_context.h"

namespace vrel {
namespace {

// A page run of the thread's engine, ended however the run ends.
class PageRun {
 public:
  PageRun(js::Engine& engine, const LineMap* lines, const std::string& compile_name)
      : engine_(engine), ctx_(engine.BeginPage(lines, compile_name)) {}
  ~PageRun() { engine_.EndPage(); }
  PageRun(const PageRun&) = delete;
  PageRun& operator=(const PageRun&) = delete;

  duk_context* ctx() const { return ctx_; }

 private:
  js::Engine& engine_;
  duk_context* ctx_;
};

// The engine names the line of a syntax error in its message too; the failure says it already.
void DropLineSuffix(std::string& description) {
  size_t open = description.rfind(" (line ");
  if (open != std::string::npos && description.ends_with(")")) description.erase(open);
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
  std::string code;
  if (!page) {
    try {
      PageProgram program = LoadPageProgram(site_root, path, codepage);
      fresh = std::make_shared<CompiledPage>();
      fresh->compile_name = program.lines.files().front();
      fresh->lines = std::move(program.lines);
      fresh->files = std::move(program.files_read);
      code = Utf8ToCesu8(program.code);
    } catch (const LocatedScriptError& e) {
      return e.Failure();
    } catch (const ScriptError& e) {
      return ScriptFailure{e.number(), e.description(), path, 0};
    }
  }
  const CompiledPage& compiled = page ? *page : *fresh;

  PageRun run(engine, &compiled.lines, compiled.compile_name);
  duk_context* ctx = run.ctx();
  js::PrepareRealm(ctx, *context);
  if (fresh) {
    duk_push_lstring(ctx, fresh->compile_name.data(), fresh->compile_name.size());
    if (duk_pcompile_lstring_filename(ctx, 0, code.data(), code.size()) != DUK_EXEC_SUCCESS) {
      ScriptFailure failure = js::FailureOf(ctx, engine);
      DropLineSuffix(failure.description);
      return failure;
    }
    duk_dup_top(ctx);
    duk_dump_function(ctx);
    duk_size_t size = 0;
    const void* bytes = duk_get_buffer(ctx, -1, &size);
    fresh->bytecode.assign(static_cast<const char*>(bytes), size);
    duk_pop(ctx);
    CountPageCompilation();
    StoreCompiledPage(key, fresh);
  } else {
    void* buffer = duk_push_fixed_buffer(ctx, page->bytecode.size());
    std::memcpy(buffer, page->bytecode.data(), page->bytecode.size());
    duk_load_function(ctx);
  }
  if (duk_pcall(ctx, 0) != DUK_EXEC_SUCCESS && !engine.page_ended) return js::FailureOf(ctx, engine);
  return std::nullopt;
}

}  // namespace vrel
