// Global memory, the heap, fault injection and the C library's generator.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win.h"

namespace {

using namespace win;

// Checks global memory blocks, heap blocks, planned allocation failures and the random number
// sequence. Blocks are allocated, reached through their lock or pointer, and freed, with handles
// tried again afterwards to see that they are no longer known. Fault plans are shared state that
// stays armed between calls, so the fixture clears them after each test.
class KernelMemory : public ::testing::Test {
 protected:
  void TearDown() override { faults::ClearAll(); }
};

// An empty range counts as zero.
bool AllZero(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; i++) {
    if (b[i] != 0) return false;
  }
  return true;
}

TEST_F(KernelMemory, MovableBlockLocksCountsAndFrees) {
  HGLOBAL mem = GlobalAlloc(GHND, 1000);
  ASSERT_NE(mem, nullptr);
  EXPECT_EQ(GlobalSize(mem), 1000u);
  void* first = GlobalLock(mem);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(AllZero(first, 1000));
  void* second = GlobalLock(mem);
  EXPECT_EQ(first, second);
  // The address leads back to the handle, which is how pictures release their pixels.
  EXPECT_EQ(GlobalHandle(first), mem);
  EXPECT_EQ(GlobalUnlock(mem), TRUE);    // one lock left
  EXPECT_EQ(GlobalUnlock(mem), FALSE);   // count reached 0
  EXPECT_EQ(GlobalUnlock(mem), FALSE);   // not locked at all
  EXPECT_EQ(GlobalFree(mem), nullptr);
  // A freed handle is no longer known.
  EXPECT_EQ(GlobalHandle(first), nullptr);
  // A size of 0 stands for an unknown handle here.
  EXPECT_EQ(GlobalSize(mem), 0u);
}

TEST_F(KernelMemory, FixedBlockIsItsOwnHandle) {
  HGLOBAL mem = GlobalAlloc(GPTR, 64);
  ASSERT_NE(mem, nullptr);
  void* p = GlobalLock(mem);
  // For a fixed block handle and address are the same value, so locking changes nothing and the
  // address leads back to itself.
  EXPECT_EQ(p, static_cast<void*>(mem));
  EXPECT_TRUE(AllZero(p, 64));
  EXPECT_EQ(GlobalHandle(p), mem);
  EXPECT_EQ(GlobalUnlock(mem), FALSE);  // fixed blocks keep no lock count
  EXPECT_EQ(GlobalFree(mem), nullptr);
}

TEST_F(KernelMemory, FreeingTwiceOrAnUnknownHandleFails) {
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 16);
  ASSERT_NE(mem, nullptr);
  EXPECT_EQ(GlobalFree(mem), nullptr);
  // GlobalFree returns null on success and the handle itself on failure. Freeing null therefore
  // counts as success below.
  EXPECT_EQ(GlobalFree(mem), mem);
  EXPECT_EQ(GlobalLock(mem), nullptr);
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
  int local = 0;
  EXPECT_EQ(GlobalHandle(&local), nullptr);
}

TEST_F(KernelMemory, LargeZeroFilledBlockIsZeroAndWritable) {
  const SIZE_T size = SIZE_T(48) << 20;
  HGLOBAL mem = GlobalAlloc(GHND, size);
  ASSERT_NE(mem, nullptr);
  auto* p = static_cast<unsigned char*>(GlobalLock(mem));
  ASSERT_NE(p, nullptr);
  // Sampled, not scanned: every page of it would be touched otherwise.
  for (SIZE_T at = 0; at < size; at += 4093) ASSERT_EQ(p[at], 0) << at;
  // The last sample falls at 12297 * 4093 = 50331621, short of the final byte at 50331647, so that
  // one is checked separately.
  EXPECT_EQ(p[size - 1], 0);
  p[size - 1] = 7;
  GlobalUnlock(mem);
  EXPECT_EQ(GlobalFree(mem), nullptr);
}

TEST_F(KernelMemory, ImpossibleSizeFails) {
  EXPECT_EQ(GlobalAlloc(GHND, SIZE_T(-1) / 2), nullptr);
  // This is the largest size there is; adding even one byte of bookkeeping would wrap it round to
  // a tiny request, which must not succeed.
  EXPECT_EQ(HeapAlloc(GetProcessHeap(), 0, SIZE_T(-1)), nullptr);
}

TEST_F(KernelMemory, InjectedGlobalFailureHitsOnlyTheNthCall) {
  // Calls are counted from here, so b is the one to fail and c works again.
  faults::FailNth(faults::Kind::GlobalMemory, 2);
  HGLOBAL a = GlobalAlloc(GHND, 8);
  HGLOBAL b = GlobalAlloc(GHND, 8);
  HGLOBAL c = GlobalAlloc(GHND, 8);
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_NE(c, nullptr);
  GlobalFree(a);
  GlobalFree(c);
}

TEST_F(KernelMemory, FailFromKeepsFailingUntilCleared) {
  faults::FailFrom(faults::Kind::Heap, 2);
  HANDLE heap = GetProcessHeap();
  void* a = HeapAlloc(heap, 0, 8);
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(HeapAlloc(heap, 0, 8), nullptr);
  EXPECT_EQ(HeapAlloc(heap, 0, 8), nullptr);
  // Other kinds are not affected.
  HGLOBAL g = GlobalAlloc(GHND, 8);
  EXPECT_NE(g, nullptr);
  GlobalFree(g);
  // Must come before the next allocation, as this kind of plan does not run out by itself.
  faults::ClearAll();
  void* b = HeapAlloc(heap, 0, 8);
  EXPECT_NE(b, nullptr);
  HeapFree(heap, 0, a);
  HeapFree(heap, 0, b);
}

TEST_F(KernelMemory, ZeroArgumentClearsAPlan) {
  faults::FailNth(faults::Kind::Heap, 1);
  // Replaces the plan set just above, which would otherwise fail the very next request.
  faults::FailNth(faults::Kind::Heap, 0);
  EXPECT_FALSE(faults::ShouldFail(faults::Kind::Heap));
  faults::FailFrom(faults::Kind::CreateWindow, 1);
  EXPECT_TRUE(faults::ShouldFail(faults::Kind::CreateWindow));
  faults::FailFrom(faults::Kind::CreateWindow, 0);
  EXPECT_FALSE(faults::ShouldFail(faults::Kind::CreateWindow));
}

TEST_F(KernelMemory, HeapZeroesOnRequest) {
  HANDLE heap = GetProcessHeap();
  auto* p = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 300));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(AllZero(p, 300));
  EXPECT_EQ(HeapFree(heap, 0, p), TRUE);
  // Freeing null succeeds and does nothing.
  EXPECT_EQ(HeapFree(heap, 0, nullptr), TRUE);
}

TEST(KernelRand, FollowsThePlatformSequence) {
  win::srand(1);  // the state a process starts with
  // The first value follows from seed 1 as (1 * 214013 + 2531011) >> 16 = 41, kept to 15 bits.
  // Each call advances the state, so the order matters.
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int value : expected) EXPECT_EQ(win::rand(), value);
  // Seeding again restarts the sequence from its first value.
  win::srand(1);
  EXPECT_EQ(win::rand(), 41);
  EXPECT_EQ(RAND_MAX, 0x7FFF);
}

}  // namespace
