#include "vrel/automation/spidermonkey/page_limits.h"

#include <js/Exception.h>
#include <js/GCAPI.h>
#include <js/Interrupt.h>
#include <js/MemoryCallbacks.h>
#include <js/PropertyAndElement.h>
#include <jsfriendapi.h>

#include <algorithm>
#include <cstdint>

#include "vrel/automation/spidermonkey/engine.h"
#include "vrel/base/error.h"

namespace vrel::js {
namespace {

// ASP's own errors carry 0x80004005; the text is the classic host's.
constexpr int kAspError = -2147467259;
constexpr const char* kScriptTimedOut =
    "ASP 0113: Script timed out. The maximum amount of time for a script to execute was exceeded. You can "
    "change this limit by specifying a new value for the property Server.ScriptTimeout or by changing the value "
    "in the IIS administration tools.";

bool InterruptCallback(JSContext*) {
  Engine* engine = ThreadEngineIfAlive();
  return !engine || engine->limits().OnInterrupt();
}

void OutOfMemoryCallback(JSContext*, void* limits) { static_cast<PageLimits*>(limits)->OnOutOfMemory(); }

void CollectionCallback(JSContext*, JSGCStatus status, JS::GCReason, void* limits) {
  if (status == JSGC_END) static_cast<PageLimits*>(limits)->OnCollection();
}

}  // namespace

PageLimits::PageLimits(Engine& engine, JS::HandleObject anchor)
    : engine_(engine), cx_(engine.cx()), memory_(engine.cx()), watched_(engine.cx()) {
  {
    JSAutoRealm realm(cx_, anchor);
    memory_ = ::js::gc::NewMemoryInfoObject(cx_);
  }
  JS_AddInterruptCallback(cx_, InterruptCallback);
  JS::SetOutOfMemoryCallback(cx_, OutOfMemoryCallback, this);
  JS_SetGCCallback(cx_, CollectionCallback, this);
}

PageLimits::~PageLimits() {
  // The context collects once more as it goes, after this object.
  JS_SetGCCallback(cx_, nullptr, nullptr);
  JS::SetOutOfMemoryCallback(cx_, nullptr, nullptr);
}

void PageLimits::Begin(const Server* server) {
  server_ = server;
  start_ = std::chrono::steady_clock::now();
  hit_ = Hit::kNone;
  where_ = {};
  // The heap a page starts with is the thread's: what earlier pages left is garbage, which the
  // engine collects before it refuses an allocation. So the context's limit is the page's.
  size_t heap = std::min<size_t>(server ? server->ScriptHeapLimit() : ScriptLimits{}.heap_bytes, UINT32_MAX);
  if (heap != heap_limit_) {
    heap_limit_ = heap;
    JS_SetGCParameter(cx_, JSGC_MAX_BYTES, static_cast<uint32_t>(heap));
  }
  running_ = true;
  watched_.PageBegins();
}

void PageLimits::End() {
  if (!running_) return;
  running_ = false;
  watched_.PageEnds();
  server_ = nullptr;
  // What a page piled up past its limit is garbage now; collected at once, it does not count
  // against the next page.
  if (hit_ == Hit::kHeap) JS_GC(cx_);
  hit_ = Hit::kNone;
}

std::optional<ScriptFailure> PageLimits::Failure(const std::string& path) const {
  if (hit_ == Hit::kNone) return std::nullopt;
  ScriptFailure failure;
  if (hit_ == Hit::kTime) {
    failure.number = kAspError;
    failure.description = kScriptTimedOut;
  } else {
    failure.number = err::kOutOfMemory;
    failure.description = ErrorDescription(err::kOutOfMemory);
  }
  failure.file = where_.file.empty() ? path : where_.file;
  failure.line = where_.line;
  return failure;
}

int PageLimits::TimeoutSeconds() const {
  return server_ ? server_->ScriptTimeout() : ScriptLimits{}.timeout_seconds;
}

bool PageLimits::OnInterrupt() {
  // Reading the heap's measure calls into the engine, which may check for interrupts again.
  if (!running_ || checking_) return true;
  if (hit_ != Hit::kNone) return Stop(hit_);
  // A page that has ended by itself is stopping already, and stays a page that ended.
  if (engine_.page_ended) return true;
  if (std::chrono::steady_clock::now() - start_ >= std::chrono::seconds(TimeoutSeconds())) return Stop(Hit::kTime);
  checking_ = true;
  bool over = HeapBytes() > heap_limit_;
  if (over) {
    // Garbage counts until it is collected: only what a full collection leaves is held against the page.
    JS::PrepareForFullGC(cx_);
    JS::NonIncrementalGC(cx_, JS::GCOptions::Normal, JS::GCReason::API);
    over = HeapBytes() > heap_limit_;
  }
  checking_ = false;
  return over ? Stop(Hit::kHeap) : true;
}

void PageLimits::OnOutOfMemory() {
  // The engine refused an allocation past the limit (JSGC_MAX_BYTES) even after a last collection.
  // A catch clause may see that error; the page stops at its next check all the same.
  if (!running_) return;
  hit_ = Hit::kHeap;
  engine_.page_ended = true;
  JS_RequestInterruptCallback(cx_);
}

void PageLimits::OnCollection() {
  // Memory outside the collected heap (string characters, array elements) has no hard limit in the
  // engine; a collection is when it has grown, so the page checks right after one.
  if (running_ && !checking_) JS_RequestInterruptCallback(cx_);
}

size_t PageLimits::HeapBytes() {
  if (!memory_) return 0;  // the engine had no memory for its measure; the collected heap is still refused
  JSAutoRealm realm(cx_, memory_);
  JS::RootedValue value(cx_);
  double bytes = 0;
  for (const char* name : {"gcBytes", "mallocBytes"}) {
    if (JS_GetProperty(cx_, memory_, name, &value) && value.isNumber()) {
      bytes += value.toNumber();
    } else {
      JS_ClearPendingException(cx_);
    }
  }
  return static_cast<size_t>(bytes);
}

bool PageLimits::Stop(Hit hit) {
  hit_ = hit;
  // Every native call from now on stops the script too, as after a page end.
  engine_.page_ended = true;
  if (where_.file.empty()) {
    JS::AutoFilename file;
    unsigned line = 0;
    if (JS::DescribeScriptedCaller(cx_, &file, &line) && file.get()) {
      where_ = engine_.Locate(file.get(), static_cast<int>(line));
    }
  }
  return false;
}

}  // namespace vrel::js
