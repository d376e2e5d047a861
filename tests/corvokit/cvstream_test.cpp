/*
 * Checks the stream calls over three backings: a growing memory stream, a read-only reader over a
 * copy of its input, and a stdio file. Reads and writes report success as a truth value, and a
 * short transfer counts as failure. CvStreamFailAfter cuts a stream at a chosen byte, which other
 * tests use to provoke write errors.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "corvokit/corvokit.h"
#include "tests/common/testenv.h"

namespace {

// Built from pointer and length, so zero bytes are kept. Only for memory streams, as a file stream
// gives no data pointer.
std::string Contents(const CvStream* s) {
  size_t n = 0;
  const uint8_t* d = CvStreamData(s, &n);
  return std::string(reinterpret_cast<const char*>(d), n);
}

TEST(CvStreams, MemoryWriteThenRead) {
  CvStream* s = CvOpenMemoryStream();
  EXPECT_TRUE(CvWrite("abc", 3, s));
  EXPECT_TRUE(CvWriteI8("defg", 4, s));
  EXPECT_TRUE(CvWrite(nullptr, 0, s));
  // A negative length is refused and adds nothing, while a null pointer with length 0 is accepted.
  EXPECT_FALSE(CvWrite("x", -1, s));
  EXPECT_EQ(Contents(s), "abcdefg");
  char buf[8] = {};
  EXPECT_TRUE(CvReadI8(buf, 5, s));
  EXPECT_EQ(std::string(buf, 5), "abcde");
  EXPECT_FALSE(CvReadI8(buf, 3, s));  // only two left
  CvCloseStream(s);
}

TEST(CvStreams, ReaderIsReadOnlyAndCopiesItsInput) {
  char data[] = "0123";
  CvStream* s = CvOpenMemoryReader(data, 4);
  data[0] = 'X';
  char buf[4];
  EXPECT_FALSE(CvWrite("a", 1, s));
  EXPECT_TRUE(CvReadI8(buf, 4, s));
  EXPECT_EQ(std::string(buf, 4), "0123");
  EXPECT_FALSE(CvReadI8(buf, 1, s));
  CvCloseStream(s);
}

TEST(CvStreams, FailAfterCutsTheStream) {
  CvStream* s = CvOpenMemoryStream();
  // With a limit of 5, "abc" uses three bytes, "defg" gets two through and fails, and "h" gets
  // none, which leaves "abcde". A limit of -1 lifts the cut, and writing works again.
  CvStreamFailAfter(s, 5);
  EXPECT_TRUE(CvWrite("abc", 3, s));
  EXPECT_FALSE(CvWrite("defg", 4, s));  // crosses the limit: two bytes pass
  EXPECT_FALSE(CvWrite("h", 1, s));
  EXPECT_EQ(Contents(s), "abcde");
  CvStreamFailAfter(s, -1);
  EXPECT_TRUE(CvWrite("h", 1, s));

  CvStream* r = CvOpenMemoryReader("0123456789", 10);
  CvStreamFailAfter(r, 0);
  char buf[2];
  EXPECT_FALSE(CvReadI8(buf, 1, r));
  CvCloseStream(r);
  CvCloseStream(s);
}

TEST(CvStreams, FileStreamRoundTrip) {
  std::string path = lantern_test::MakeScratchDir("stream") + "/data.bin";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  CvStream* w = CvOpenFileStream(f);
  EXPECT_TRUE(CvWrite("hello", 5, w));
  EXPECT_EQ(CvStreamData(w, nullptr), nullptr);
  // Closing the stream leaves the FILE open, so the caller still has to fclose it; that also
  // flushes the data before the file is read back.
  CvCloseStream(w);
  std::fclose(f);
  EXPECT_EQ(lantern_test::ReadFile(path), "hello");

  f = std::fopen(path.c_str(), "rb");
  CvStream* r = CvOpenFileStream(f);
  char buf[6] = {};
  EXPECT_TRUE(CvReadI8(buf, 5, r));
  EXPECT_STREQ(buf, "hello");
  EXPECT_FALSE(CvReadI8(buf, 1, r));
  CvCloseStream(r);
  std::fclose(f);
  EXPECT_EQ(CvOpenFileStream(nullptr), nullptr);
}

}  // namespace
