/*
 * Serves a script heap's allocate, reallocate and free calls, keeping freed small blocks in lists
 * for reuse. Each call arrives with the HeapMemory as udata, checks or adjusts allocated_, then
 * goes through TakeBlock and GiveBlock, which fall back on malloc and free. The size stored in
 * front of the heap's bytes is the only record of a block's length, so it leads a freed block back
 * to its list.
 */
#include "vrel/automation/js_heap_memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define VREL_POOL_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VREL_POOL_BLOCKS 0
#endif
#endif
#ifndef VREL_POOL_BLOCKS
#define VREL_POOL_BLOCKS 1
#endif

namespace vrel::js {
namespace {

// A page that builds text without end meets this limit as an "out of memory" script error
// instead of taking the process down.
constexpr size_t kHeapLimit = size_t{512} << 20;

size_t SizeOf(const unsigned char* block) {
  size_t size;
  std::memcpy(&size, block, sizeof size);
  return size;
}

}  // namespace

HeapMemory::~HeapMemory() { ReleaseFreeBlocks(); }

void HeapMemory::ReleaseFreeBlocks() {
  for (FreeBlock*& head : free_) {
    while (head) std::free(std::exchange(head, head->next));
  }
  retained_ = 0;
}

void HeapMemory::TrimAfterPage() {
  if (retained_ >= kRetainedBytes / 2) ReleaseFreeBlocks();
}

// Blocks of one class are interchangeable: each is allocated at the full size of its class.
unsigned char* HeapMemory::TakeBlock(size_t size) {
  // With a 16-byte header, a request for 20 bytes totals 36: index 35 / 16 = 2, so it takes a
  // 48-byte block from free_[2]. A total of 4096 gives index 255, the last list.
  size_t total = size + kHeader;
  if (VREL_POOL_BLOCKS && total <= kLargestPooled) {
    size_t index = (total - 1) / kClassStep;
    size_t bytes = (index + 1) * kClassStep;
    if (FreeBlock* block = free_[index]) {
      free_[index] = block->next;
      retained_ -= bytes;
      return reinterpret_cast<unsigned char*>(block);
    }
    total = bytes;
  }
  return static_cast<unsigned char*>(std::malloc(total));
}

void HeapMemory::GiveBlock(unsigned char* block, size_t size) {
  size_t total = size + kHeader;
  if (VREL_POOL_BLOCKS && total <= kLargestPooled) {
    size_t index = (total - 1) / kClassStep;
    size_t bytes = (index + 1) * kClassStep;
    if (retained_ + bytes <= kRetainedBytes) {
      // The link overwrites the stored size, so callers must read the size before giving the block
      // back.
      free_[index] = new (block) FreeBlock{free_[index]};
      retained_ += bytes;
      return;
    }
  }
  std::free(block);
}

void* HeapMemory::Allocate(void* udata, duk_size_t size) {
  auto* memory = static_cast<HeapMemory*>(udata);
  // allocated_ never exceeds the limit, so the subtraction cannot wrap, whereas adding a huge size
  // to allocated_ could. Headers and class rounding are not counted.
  if (size > kHeapLimit - memory->allocated_) return nullptr;
  unsigned char* block = memory->TakeBlock(size);
  if (!block) return nullptr;
  std::memcpy(block, &size, sizeof size);
  memory->allocated_ += size;
  return block + kHeader;
}

void HeapMemory::Free(void* udata, void* ptr) {
  if (!ptr) return;
  auto* memory = static_cast<HeapMemory*>(udata);
  unsigned char* block = static_cast<unsigned char*>(ptr) - kHeader;
  size_t size = SizeOf(block);
  memory->allocated_ -= size;
  memory->GiveBlock(block, size);
}

void* HeapMemory::Reallocate(void* udata, void* ptr, duk_size_t size) {
  if (!ptr) return Allocate(udata, size);
  if (size == 0) {
    Free(udata, ptr);
    return nullptr;
  }
  auto* memory = static_cast<HeapMemory*>(udata);
  unsigned char* block = static_cast<unsigned char*>(ptr) - kHeader;
  size_t old_size = SizeOf(block);
  // Only growth is checked. On this and every later null return the old block and allocated_ stay
  // untouched, so the heap can go on using the block.
  if (size > old_size && size - old_size > kHeapLimit - memory->allocated_) return nullptr;
  size_t old_total = old_size + kHeader;
  size_t total = size + kHeader;
  unsigned char* moved;
  if (!VREL_POOL_BLOCKS || (old_total > kLargestPooled && total > kLargestPooled)) {
    moved = static_cast<unsigned char*>(std::realloc(block, total));
    if (!moved) return nullptr;
  } else if (old_total <= kLargestPooled && total <= kLargestPooled &&
             (old_total - 1) / kClassStep == (total - 1) / kClassStep) {
    // Both sizes round to the same class, so the block already has room.
    moved = block;
  } else {
    moved = memory->TakeBlock(size);
    if (!moved) return nullptr;
    // The smaller size bounds the copy, since the block may be shrinking into a lower class.
    std::memcpy(moved + kHeader, block + kHeader, std::min(old_size, size_t{size}));
    memory->GiveBlock(block, old_size);
  }
  // A block from TakeBlock carries no valid size yet, and a kept or realloc'd one still carries
  // the old size.
  std::memcpy(moved, &size, sizeof size);
  memory->allocated_ = memory->allocated_ - old_size + size;
  return moved + kHeader;
}

}  // namespace vrel::js
