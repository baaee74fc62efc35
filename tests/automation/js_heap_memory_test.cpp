// The script heap's allocation functions: blocks keep their bytes when they grow or shrink across
// size classes and into or out of the pooled sizes, freed blocks come back whole, and the heap's
// limit holds with blocks of either kind.
#include "vrel/automation/js_heap_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace vrel::js {
namespace {

constexpr size_t kMiB = size_t{1} << 20;

void Fill(void* block, size_t size, unsigned char seed) {
  auto* bytes = static_cast<unsigned char*>(block);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(seed + i * 7);
}

bool Holds(const void* block, size_t size, unsigned char seed) {
  const auto* bytes = static_cast<const unsigned char*>(block);
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] != static_cast<unsigned char>(seed + i * 7)) return false;
  }
  return true;
}

TEST(HeapMemoryTest, ReallocationKeepsTheBytesAcrossSizeClasses) {
  struct Case {
    size_t from, to;
  };
  const Case cases[] = {
      {8, 20},       // within one class
      {8, 200},      // to a larger class
      {300, 10},     // to a smaller class
      {200, 20000},  // out of the pooled sizes
      {20000, 100},  // into them
      {20000, 40000},
      {40000, 30000},
  };
  HeapMemory memory;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    void* block = HeapMemory::Allocate(&memory, c.from);
    ASSERT_NE(block, nullptr);
    Fill(block, c.from, 3);
    void* moved = HeapMemory::Reallocate(&memory, block, c.to);
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(Holds(moved, std::min(c.from, c.to), 3));
    Fill(moved, c.to, 5);  // the whole new size is the caller's
    EXPECT_TRUE(Holds(moved, c.to, 5));
    HeapMemory::Free(&memory, moved);
  }
}

TEST(HeapMemoryTest, FreedBlocksAreHandedOutAgainWithoutDisturbingLiveOnes) {
  HeapMemory memory;
  std::vector<void*> blocks;
  for (size_t i = 0; i < 400; ++i) {
    size_t size = 8 + (i % 40) * 24;
    blocks.push_back(HeapMemory::Allocate(&memory, size));
    Fill(blocks.back(), size, static_cast<unsigned char>(i));
  }
  for (size_t i = 0; i < blocks.size(); i += 2) HeapMemory::Free(&memory, blocks[i]);
  for (size_t i = 0; i < blocks.size(); i += 2) {
    size_t size = 8 + (i % 40) * 24;
    blocks[i] = HeapMemory::Allocate(&memory, size);
    Fill(blocks[i], size, 99);
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    size_t size = 8 + (i % 40) * 24;
    EXPECT_TRUE(Holds(blocks[i], size, i % 2 ? static_cast<unsigned char>(i) : 99)) << "block " << i;
    HeapMemory::Free(&memory, blocks[i]);
  }
}

TEST(HeapMemoryTest, TheLimitCountsWhatTheHeapHoldsNow) {
  HeapMemory memory;
  EXPECT_EQ(HeapMemory::Allocate(&memory, 600 * kMiB), nullptr);

  void* large = HeapMemory::Allocate(&memory, 300 * kMiB);
  ASSERT_NE(large, nullptr);
  void* small = HeapMemory::Allocate(&memory, 64);
  ASSERT_NE(small, nullptr);
  Fill(small, 64, 1);
  EXPECT_EQ(HeapMemory::Allocate(&memory, 300 * kMiB), nullptr);
  // A block that cannot grow stays as it was.
  EXPECT_EQ(HeapMemory::Reallocate(&memory, small, 250 * kMiB), nullptr);
  EXPECT_TRUE(Holds(small, 64, 1));

  HeapMemory::Free(&memory, large);
  void* again = HeapMemory::Allocate(&memory, 300 * kMiB);
  EXPECT_NE(again, nullptr);
  HeapMemory::Free(&memory, again);
  HeapMemory::Free(&memory, small);
  HeapMemory::Free(&memory, nullptr);
  EXPECT_EQ(HeapMemory::Reallocate(&memory, HeapMemory::Allocate(&memory, 16), 0), nullptr);
}

}  // namespace
}  // namespace vrel::js
