// The memory of one thread's Duktape heap: the allocation functions handed to duk_create_heap,
// which keep the heap's total under a limit, and a pool of freed small blocks by size class.
//
// Every page builds a fresh global environment (about a thousand objects of a few dozen bytes) and
// drops it at its end, so the same small sizes are freed and wanted again on every request; the
// pool hands them back without a trip through malloc. It holds at most kRetainedBytes, and only
// one heap (one thread) uses it, so it takes no lock. Under AddressSanitizer every block goes
// straight to malloc and free, so that the sanitizer still sees each one.
#pragma once

#include <duktape.h>

#include <array>
#include <cstddef>

namespace vrel::js {

class HeapMemory {
 public:
  HeapMemory() = default;
  ~HeapMemory();
  HeapMemory(const HeapMemory&) = delete;
  HeapMemory& operator=(const HeapMemory&) = delete;

  // The functions of duk_create_heap; udata is the HeapMemory.
  static void* Allocate(void* udata, duk_size_t size);
  static void* Reallocate(void* udata, void* ptr, duk_size_t size);
  static void Free(void* udata, void* ptr);

  // Between pages: after a page that filled the pool with blocks of the sizes it made most, the
  // pool starts again empty, so that those sizes cannot keep the space every page needs.
  void TrimAfterPage();

 private:
  // A block is its size in front of the heap's bytes; pooled blocks are whole size classes.
  static constexpr size_t kHeader = alignof(std::max_align_t);
  static constexpr size_t kClassStep = 16;
  static constexpr size_t kLargestPooled = 4096;  // header included
  static constexpr size_t kRetainedBytes = size_t{8} << 20;

  struct FreeBlock {
    FreeBlock* next;
  };

  unsigned char* TakeBlock(size_t size);
  void GiveBlock(unsigned char* block, size_t size);
  void ReleaseFreeBlocks();

  size_t allocated_ = 0;  // what the heap asked for and holds
  size_t retained_ = 0;   // bytes in the free lists
  std::array<FreeBlock*, kLargestPooled / kClassStep> free_{};
};

}  // namespace vrel::js
