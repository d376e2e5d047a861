// The PPM reader: the header text, samples of one and two bytes and their
// scaling, grey files, and the files it refuses.
#include "resio/loadppm.h"

#include "tests/fixtures/ppmwriter.h"
#include "tests/resio/readertest.h"

namespace {

using namespace readertest;

TEST(Ppm, SamplesAreTakenByteForByteWhateverTheirValue) {
  // A red byte of 10 or 32 is a whitespace character: it is still a sample.
  for (uint8_t red : {uint8_t(10), uint8_t(32), uint8_t(9), uint8_t(0)}) {
    // Exactly one whitespace character ends the header. A reader that skipped all whitespace after
    // 255 would swallow a red byte of 10, 32 or 9 and shift every later sample by one.
    std::string bytes = "P6\n2 1\n255\n";
    // The braces build the string from single characters with a known length, so the zero samples
    // do not end it. The 13 puts a carriage return among the samples as well.
    bytes += std::string{char(red), char(200), char(13), char(255), char(0), char(128)};
    Picture* p = ReadWith(ReadPpm, bytes);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->width, 2);
    EXPECT_EQ(p->height, 1);
    EXPECT_EQ(p->depth, 24);
    EXPECT_EQ(p->palette, nullptr);
    EXPECT_EQ(AllPixels(p), (std::vector<Rgb>{{red, 200, 13}, {255, 0, 128}}));
    FreePicture(p);
  }
}

TEST(Ppm, HeaderItemsMaySitOnOneLineOrBeSpreadOut) {
  // The items are separated by spaces, tabs, CR LF and blank lines in turn, but in each header a
  // single whitespace character, newline or space, stands between 255 and the first sample.
  for (const char* header : {"P6 1 1 255\n", "P6\t1\r\n1\n\n255 ", "P6\n\n  1   1\n255\n"}) {
    Picture* p = ReadWith(ReadPpm, std::string(header) + "\x01\x02\x03");
    ASSERT_NE(p, nullptr) << header;
    EXPECT_EQ(At(p, 0, 0), (Rgb{1, 2, 3}));
    FreePicture(p);
  }
}

TEST(Ppm, SamplesAreScaledToTheFullRange) {
  // With a maximum of 15 each step is worth 255 / 15 = 17, so 7 gives 119, 8 gives 136 and 1 gives
  // 17. The 200 lies above the maximum and would overflow a byte if it were scaled without a
  // limit.
  Picture* p = ReadWith(ReadPpm, fixtures::WritePpm("P6", 2, 1, 15, {0, 7, 15, 8, 1, 200}));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(AllPixels(p), (std::vector<Rgb>{{0, 119, 255}, {136, 17, 255}})) << "above the maximum stays at 255";
  FreePicture(p);
}

TEST(Ppm, TwoByteSamplesAreBigEndianAndScaled) {
  // Dividing by 257 takes 65535 to 255. 0x8000 gives 127.502 and must become 128, which cutting
  // off the fraction would miss, while 0x0080 gives 0.498 and becomes 0. 0x0101 is exactly 1, and
  // 0x1234 gives 18.13, hence 18.
  Picture* p = ReadWith(ReadPpm, fixtures::WritePpm("P6", 2, 1, 65535,
                                                     {0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00, 0x80, 0x01, 0x01, 0x12, 0x34}));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(AllPixels(p), (std::vector<Rgb>{{255, 128, 0}, {0, 1, 18}}));
  FreePicture(p);
  // The samples are 1000, 500 and 2 of 1000. 500 scales to exactly 127.5 and must round up to 128;
  // 2 scales to 0.51 and becomes 1.
  p = ReadWith(ReadPpm, fixtures::WritePpm("P6", 1, 1, 1000, {0x03, 0xE8, 0x01, 0xF4, 0x00, 0x02}));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(At(p, 0, 0), (Rgb{255, 128, 1}));
  FreePicture(p);
}

TEST(Ppm, GreyFilesGiveEqualComponents) {
  Picture* p = ReadWith(ReadPpm, fixtures::WritePpm("P5", 3, 1, 255, {0, 100, 255}));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(AllPixels(p), (std::vector<Rgb>{{0, 0, 0}, {100, 100, 100}, {255, 255, 255}}));
  FreePicture(p);
  p = ReadWith(ReadPpm, fixtures::WritePpm("P5", 2, 1, 3, {1, 3}));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(AllPixels(p), (std::vector<Rgb>{{85, 85, 85}, {255, 255, 255}}));
  FreePicture(p);
  // A maximum above 255 makes grey samples two bytes wide too. The sample is 256, and 256 * 255 /
  // 512 = 127.5 rounds up to 128.
  p = ReadWith(ReadPpm, fixtures::WritePpm("P5", 1, 1, 512, {0x01, 0x00}));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(At(p, 0, 0), (Rgb{128, 128, 128}));
  FreePicture(p);
}

TEST(Ppm, RowsReadInSeveralBlocksLandInTheirPlaces) {
  const int w = 30000, h = 5;  // rows of 90000 bytes, read two at a time
  std::vector<uint32_t> pixels(size_t(w) * h);
  // Only the last pixel of each row is coloured, with a value that grows with the row, so a row
  // put in the wrong place or shifted by a pixel fails one of the two checks below. Five rows
  // taken two at a time also leave a last block of a single row.
  for (int y = 0; y < h; y++) pixels[size_t(y) * w + w - 1] = 0x010203u * uint32_t(y + 1);
  Picture* p = ReadWith(ReadPpm, fixtures::MakePpm(w, h, pixels));
  ASSERT_NE(p, nullptr);
  for (int y = 0; y < h; y++) {
    EXPECT_EQ(At(p, w - 1, y), FromHex(0x010203u * uint32_t(y + 1))) << y;
    EXPECT_EQ(At(p, 0, y), (Rgb{0, 0, 0})) << y;
  }
  FreePicture(p);
}

TEST(Ppm, RefusedFiles) {
  struct Case {
    const char* what;
    // Where the header is at fault, most cases still carry enough samples, so that a short file is
    // not the reason for the refusal: the maximum of 65536 comes with six bytes, enough for one
    // pixel of two-byte samples. The last case is the reverse, a good header for nine bytes with
    // only three behind it.
    std::string bytes;
  } cases[] = {
      {"comment line", "P6\n# made by hand\n1 1\n255\n\x01\x02\x03"},
      {"comment after a number", "P6\n1 1 # size\n255\n\x01\x02\x03"},
      {"width 0", "P6\n0 1\n255\n"},
      {"height 0", "P6\n1 0\n255\n\x01\x02\x03"},
      {"maximum 0", "P6\n1 1\n0\n\x01\x02\x03"},
      {"maximum above 65535", "P6\n1 1\n65536\n\x01\x02\x03\x04\x05\x06"},
      {"negative width", "P6\n-1 1\n255\n\x01\x02\x03"},
      {"width beyond 16 bits", "P6\n32768 1\n255\n"},
      {"height beyond 16 bits", "P6\n1 40000\n255\n"},
      {"number glued to the samples", "P6\n1 1\n255\x01\x02\x03"},
      {"header cut short", "P6\n1 1"},
      {"other magic", "P3\n1 1\n255\n1 2 3\n"},
      {"long magic", "P6x\n1 1\n255\n\x01\x02\x03"},
      {"rows beyond the file", "P6\n30000 30000\n255\n\x01\x02\x03"},
      {"grey file as colour", "P6\n3 1\n255\n\x01\x02\x03"},
  };
  for (const Case& c : cases) {
    Picture* p = ReadWith(ReadPpm, c.bytes);
    EXPECT_EQ(p, nullptr) << c.what;
    FreePicture(p);
  }
}

TEST(Ppm, OneByteShortFailsAndLeavesNoBuffer) {
  ExpectEveryPrefixFails(ReadPpm, fixtures::MakePpm(2, 2, {1, 2, 3, 4}));
  // A maximum of 300 needs two bytes a sample, so two pixels of three samples take the 12 bytes
  // given here.
  ExpectEveryPrefixFails(ReadPpm, fixtures::WritePpm("P6", 1, 2, 300, std::vector<uint8_t>(12, 1)));
}

TEST(Ppm, AllocationFailuresReleaseEverything) {
  std::string bytes = fixtures::MakePpm(2, 2, {1, 2, 3, 4});
  // Allocation 1 is the test's own record, so 2 and 3 fall inside the reader.
  for (long n = 2; n <= 3; n++) {
    CvFailAllocation(n);
    EXPECT_EQ(ReadWith(ReadPpm, bytes), nullptr) << "object allocation " << n;
    CvFailAllocation(0);
  }
}

}  // namespace
