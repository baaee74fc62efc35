#include "vrel/automation/js_hidden_keys.h"

#include <array>

#include "vrel/automation/js_engine.h"

namespace vrel::js {
namespace {

#define VREL_HIDDEN(name) "\xff" "vrel" name
constexpr std::array<const char*, 6> kTexts = {
    VREL_HIDDEN("Holder"),    // proxy target -> its ProxyTarget*
    VREL_HIDDEN("Function"),  // member function -> FunctionData*
    VREL_HIDDEN("Cache"),     // proxy target -> what it pins
    VREL_HIDDEN("Array"),     // VBArray -> Variant*
    VREL_HIDDEN("ByRef"),     // marks a ByRef box
    VREL_HIDDEN("Realm"),     // global object -> realm objects
};
#undef VREL_HIDDEN

// The interned key strings of this thread's heap, kept alive by its stash for as long as it lives.
struct InternedKeys {
  duk_context* heap = nullptr;
  std::array<void*, kTexts.size()> strings{};
};

const InternedKeys& KeysOfHeap(duk_context* ctx, Engine& engine) {
  thread_local InternedKeys keys;
  duk_context* heap = engine.heap();
  if (keys.heap != heap) {
    duk_push_heap_stash(ctx);
    duk_push_bare_object(ctx);
    for (size_t i = 0; i < kTexts.size(); ++i) {
      duk_push_string(ctx, kTexts[i]);
      keys.strings[i] = duk_get_heapptr(ctx, -1);
      duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
    }
    duk_put_prop_string(ctx, -2, "hiddenKeys");
    duk_pop(ctx);
    keys.heap = heap;
  }
  return keys;
}

}  // namespace

const char* HiddenKeyText(HiddenKey key) { return kTexts[static_cast<size_t>(key)]; }

void PushHiddenKey(duk_context* ctx, HiddenKey key) {
  // While the heap is destroyed its finalizers run without an engine: then by text.
  Engine* engine = ThreadEngineIfAlive();
  if (!engine) {
    duk_push_string(ctx, HiddenKeyText(key));
    return;
  }
  duk_push_heapptr(ctx, KeysOfHeap(ctx, *engine).strings[static_cast<size_t>(key)]);
}

bool GetHidden(duk_context* ctx, duk_idx_t index, HiddenKey key) {
  index = duk_normalize_index(ctx, index);
  PushHiddenKey(ctx, key);
  return duk_get_prop(ctx, index) != 0;
}

void PutHidden(duk_context* ctx, duk_idx_t index, HiddenKey key) {
  index = duk_normalize_index(ctx, index);
  PushHiddenKey(ctx, key);
  duk_swap_top(ctx, -2);
  duk_put_prop(ctx, index);
}

}  // namespace vrel::js
