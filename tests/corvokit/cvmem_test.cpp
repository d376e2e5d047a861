/*
 * Exercises the block allocator through its public calls: CvAlloc takes a path, a line, a size and
 * a clear flag, and a release through CvFree or FreeMem has to give the block's size again. Live
 * blocks, misuses and allocations are counted across calls, so the tests compare with a value read
 * beforehand instead of with zero. In strict mode a misuse ends the process, which the death tests
 * provoke in a child process. Tests that need the report text or a later count switch strict mode
 * off through the fixture.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "corvokit/corvokit.h"

namespace {

// Misuses reported without aborting, so the report text can be checked.
class LenientMemory : public ::testing::Test {
 protected:
  void SetUp() override { CvSetStrict(0); }
  // These settings outlive a test, so strict mode goes back on and both kinds of injected failure
  // are cleared here. This also runs after a failed ASSERT, so a test that stops halfway cannot
  // make allocations fail in the next one.
  void TearDown() override {
    CvSetStrict(1);
    CvFailAllocation(0);
    CvFailAllocationsFrom(0);
  }
};

TEST(CvMemory, ClearedBlockIsZeroAndCounted) {
  size_t before = CvLiveBlocks();
  auto* p = static_cast<unsigned char*>(CvAlloc("\\v3\\test\\mem", 10, 64, 1));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(p[i], 0) << i;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
  EXPECT_EQ(CvLiveBlocks(), before + 1);
  CvFree("\\v3\\test\\mem", 11, p, 64);
  EXPECT_EQ(CvLiveBlocks(), before);
}

TEST(CvMemory, ZeroSizeBlockAndNullRelease) {
  void* p = CvAlloc("t", 1, 0, 0);
  ASSERT_NE(p, nullptr);
  FreeMem(p, 0);
  CvFree("t", 2, nullptr, 10);  // releasing nothing is harmless
}

TEST(CvMemory, HugeRequestFailsInsteadOfWrapping) {
  // Only 8 more bytes fit into a size_t here, so adding more bookkeeping than that would wrap
  // round to a tiny size. The request has to be refused before such a sum is used.
  EXPECT_EQ(CvAlloc("t", 1, SIZE_MAX - 8, 0), nullptr);
}

TEST_F(LenientMemory, LiveBlockReportNamesPathLineAndSize) {
  void* p = CvAlloc("\\v3\\cvroot\\cvroot", 127, 48, 1);
  char* text = nullptr;
  size_t len = 0;
  FILE* out = open_memstream(&text, &len);
  size_t n = CvReportLiveBlocks(out);
  // The buffer and length of open_memstream are only settled by a flush or close, so the stream is
  // closed before they are read. The buffer then belongs to the caller, hence the free.
  std::fclose(out);
  std::string report(text, len);
  free(text);
  EXPECT_GE(n, 1u);
  EXPECT_NE(report.find("48 bytes allocated at \\v3\\cvroot\\cvroot (127)"), std::string::npos) << report;
  FreeMem(p, 48);
}

struct MisuseCase {
  const char* name;
  int kind;  // 0 wrong size, 1 double release, 2 foreign block, 3 overrun
  // Pieces of text that must each occur somewhere in the captured report; their order is not
  // checked.
  std::vector<std::string> expected;
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const MisuseCase& c, std::ostream* os) { *os << c.name; }

class MisuseReport : public LenientMemory, public ::testing::WithParamInterface<MisuseCase> {};

TEST_P(MisuseReport, NamesBothLocations) {
  const MisuseCase& c = GetParam();
  long misuses = CvMisuseCount();
  // Passing &foreign[2] leaves two zeroed elements, 16 bytes, in front of the pointer, so a look
  // at what precedes the supposed block stays inside this array.
  static uint64_t foreign[4];
  ::testing::internal::CaptureStderr();
  switch (c.kind) {
    case 0: {
      void* p = CvAlloc("\\v3\\a\\alloc", 20, 32, 0);
      CvFree("\\v3\\a\\rel", 30, p, 33);
      break;
    }
    case 1: {
      void* p = CvAlloc("\\v3\\a\\alloc", 21, 16, 0);
      CvFree("\\v3\\a\\rel", 31, p, 16);
      // The report for this call must name three places: this release (41), the allocation (21)
      // and the first release (31). The record of a block therefore has to outlive its release.
      CvFree("\\v3\\a\\again", 41, p, 16);
      break;
    }
    case 2:
      CvFree("\\v3\\a\\rel", 32, &foreign[2], 8);
      break;
    case 3: {
      auto* p = static_cast<char*>(CvAlloc("\\v3\\a\\alloc", 23, 10, 0));
      p[10] = 1;  // one byte past the end, into the guard
      CvFree("\\v3\\a\\rel", 33, p, 10);
      break;
    }
  }
  std::string err = ::testing::internal::GetCapturedStderr();
  // Exactly one misuse per case. In the double release the first CvFree is correct and must not
  // count.
  EXPECT_EQ(CvMisuseCount(), misuses + 1);
  for (const std::string& e : c.expected) EXPECT_NE(err.find(e), std::string::npos) << e << "\n" << err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MisuseReport,
    ::testing::Values(
        MisuseCase{"WrongSize", 0, {"\\v3\\a\\rel (30)", "\\v3\\a\\alloc (20)", "size 33", "size 32"}},
        MisuseCase{"DoubleRelease", 1, {"twice", "\\v3\\a\\again (41)", "\\v3\\a\\alloc (21)", "\\v3\\a\\rel (31)"}},
        MisuseCase{"ForeignBlock", 2, {"did not come from CvAlloc", "\\v3\\a\\rel (32)"}},
        MisuseCase{"Overrun", 3, {"past its end", "\\v3\\a\\rel (33)", "\\v3\\a\\alloc (23)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LenientMemory, WrongSizeStillReleasesWhenNotStrict) {
  size_t before = CvLiveBlocks();
  void* p = CvAlloc("t", 1, 32, 0);
  ::testing::internal::CaptureStderr();
  // One byte less than was allocated. The misuse is reported, yet the live count returns to its
  // old value, so the block is not kept back.
  FreeMem(p, 31);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("(unknown)"), std::string::npos) << err;  // FreeMem has no release location
  EXPECT_EQ(CvLiveBlocks(), before);
}

using CvMemoryDeathTest = ::testing::Test;

TEST(CvMemoryDeathTest, StrictModeAbortsOnMisuse) {
  // The threadsafe style starts the test program afresh for the child and runs this test up to the
  // death statement, so strict mode is set there too.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  CvSetStrict(1);
  EXPECT_DEATH(
      {
        void* p = CvAlloc("\\v3\\a\\alloc", 5, 8, 0);
        CvFree("\\v3\\a\\rel", 6, p, 9);
      },
      "rel \\(6\\).*alloc \\(5\\)");
  EXPECT_DEATH(
      {
        void* p = CvAlloc("\\v3\\a\\alloc", 7, 8, 0);
        FreeMem(p, 8);
        FreeMem(p, 8);
      },
      "twice");
}

TEST(CvMemoryDeathTest, ExitReportListsLiveBlocks) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // std::exit runs the registered exit handlers, which is when the report is printed; the exit
  // code must stay 0 although a block is live. Four backslashes in the source make an escaped one
  // in the pattern, which matches a single one in the output.
  EXPECT_EXIT(
      {
        CvReportLiveBlocksAtExit(1);
        CvAlloc("\\v3\\lantern\\src\\leaky", 99, 24, 1);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "24 bytes allocated at \\\\v3\\\\lantern\\\\src\\\\leaky \\(99\\)");
}

TEST_F(LenientMemory, InjectedFailures) {
  // The third allocation from now fails, once.
  CvFailAllocation(3);
  long start = CvAllocationCount();
  void* a = CvAlloc("t", 1, 8, 0);
  void* b = CvAlloc("t", 2, 8, 0);
  void* c = CvAlloc("t", 3, 8, 0);
  void* d = CvAlloc("t", 4, 8, 0);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(c, nullptr);
  EXPECT_NE(d, nullptr);
  // The refused third request counts as well: four calls, four counted, although only three blocks
  // exist.
  EXPECT_EQ(CvAllocationCount(), start + 4);
  FreeMem(a, 8);
  FreeMem(b, 8);
  FreeMem(d, 8);

  // From the second one on, every allocation fails until cleared.
  CvFailAllocationsFrom(2);
  // This is request 1 of the new countdown and succeeds. The three in the loop are requests 2 to 4
  // and fail, until a limit of 0 ends the failures.
  void* e = CvAlloc("t", 5, 8, 0);
  EXPECT_NE(e, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(CvAlloc("t", 6, 8, 0), nullptr);
  CvFailAllocationsFrom(0);
  void* f = CvAlloc("t", 7, 8, 0);
  EXPECT_NE(f, nullptr);
  FreeMem(e, 8);
  FreeMem(f, 8);
}

}  // namespace
