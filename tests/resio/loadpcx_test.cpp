// The PCX reader: the four depths and their line layouts, both palettes,
// the run-length decoding of each line, and the files it must refuse.
#include "resio/loadpcx.h"

#include "tests/fixtures/pcxwriter.h"
#include "tests/resio/readertest.h"

namespace {

using namespace readertest;
using fixtures::PcxFile;

std::vector<uint32_t> Colours(int count) {
  std::vector<uint32_t> c;
  for (int i = 0; i < count; i++) c.push_back(uint32_t(0x30507 * (i + 1)) & 0xFFFFFF);
  return c;
}

struct DepthCase {
  int bitsPerPlane, planes, width;
  int indexBits;  // the bits of each index that the reader sees
};

class PcxDepths : public ::testing::TestWithParam<DepthCase> {};

TEST_P(PcxDepths, EveryPixelReadsItsPaletteColour) {
  const DepthCase c = GetParam();
  const int height = 3, depth = c.bitsPerPlane * c.planes;
  std::vector<uint8_t> indices;
  for (int i = 0; i < c.width * height; i++) indices.push_back(uint8_t((i * 7 + i / 5) & ((1 << c.indexBits) - 1)));
  std::vector<uint32_t> palette = Colours(1 << depth);
  PcxFile pcx = fixtures::MakePcx(c.width, height, c.bitsPerPlane, c.planes, indices, palette);
  Picture* p = ReadWith(ReadPcx, fixtures::WritePcx(pcx));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->width, c.width);
  EXPECT_EQ(p->height, height);
  EXPECT_EQ(p->depth, depth);
  EXPECT_EQ(p->imageType, IMAGE_PCX);
  EXPECT_EQ(p->paletteCount, 1 << depth);
  EXPECT_EQ(p->pcxBitsPerPlane, c.bitsPerPlane);
  EXPECT_EQ(p->pcxPlaneCount, c.planes);
  EXPECT_EQ(p->planes.planeCount, 0);
  EXPECT_EQ(p->aspect, 0.0);
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < c.width; x++) {
      int index = indices[size_t(y * c.width + x)], result = -1;
      EXPECT_EQ(At(p, x, y, &result), FromHex(palette[size_t(index)])) << x << "," << y;
      EXPECT_EQ(result, index);
    }
  }
  FreePicture(p);
}

INSTANTIATE_TEST_SUITE_P(All, PcxDepths,
                         ::testing::Values(DepthCase{1, 1, 13, 1}, DepthCase{2, 1, 7, 2}, DepthCase{1, 4, 11, 4},
                                           DepthCase{8, 1, 5, 8}, DepthCase{1, 2, 9, 2}, DepthCase{1, 8, 3, 8},
                                           DepthCase{4, 1, 17, 1}, DepthCase{8, 1, 1, 8}));

// One 8-pixel line of raw codes into a file of the given layout.
PcxFile RawPcx(int bitsPerPlane, int planes, int bytesPerLine, std::vector<uint8_t> data) {
  PcxFile pcx;
  pcx.bitsPerPlane = uint8_t(bitsPerPlane);
  pcx.planeCount = uint8_t(planes);
  pcx.xMax = 7;
  pcx.bytesPerLine = uint16_t(bytesPerLine);
  pcx.headerPalette = Colours(16);
  pcx.data = std::move(data);
  return pcx;
}

TEST(Pcx, TwoBitPixelsLeftmostInTheTopBits) {
  Picture* p = ReadWith(ReadPcx, fixtures::WritePcx(RawPcx(2, 1, 2, {0x1B, 0x00})));
  ASSERT_NE(p, nullptr);
  int index = -1;
  for (int x = 0; x < 4; x++) {
    At(p, x, 0, &index);
    EXPECT_EQ(index, x);
  }
  FreePicture(p);
}

TEST(Pcx, TwoBitsTimesTwoPlanesIsReadOneBitAPlane) {
  // Plane 0 holds 10 00 00 00 (pixel 0 = 2 as two-bit data), plane 1 10 ...:
  // the planar reader takes the top bit of each plane, so pixel 0 is index 3.
  Picture* p = ReadWith(ReadPcx, fixtures::WritePcx(RawPcx(2, 2, 2, {0x80, 0x00, 0x80, 0x00})));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->depth, 4);
  int index = -1;
  At(p, 0, 0, &index);
  EXPECT_EQ(index, 3);
  At(p, 1, 0, &index);
  EXPECT_EQ(index, 0);
  FreePicture(p);
}

TEST(Pcx, EndPaletteWithoutItsMarkerLeavesEveryColourBlack) {
  std::vector<uint8_t> indices = {0, 1, 2, 3};
  PcxFile pcx = fixtures::MakePcx(4, 1, 8, 1, indices, Colours(256));
  pcx.endMarker = 11;
  Picture* p = ReadWith(ReadPcx, fixtures::WritePcx(pcx));
  ASSERT_NE(p, nullptr);
  int index = -1;
  EXPECT_EQ(At(p, 3, 0, &index), (Rgb{0, 0, 0}));
  EXPECT_EQ(index, 3);
  EXPECT_EQ(At(p, 1, 0), (Rgb{0, 0, 0}));
  FreePicture(p);
}

TEST(Pcx, RunsOfZeroAndRunsPastTheLineEnd) {
  // Line 1: a zero run (value 9 consumed), then 1 2, then a run of 8 cut at
  // the line's 4 bytes. Line 2 starts afresh with the next byte.
  PcxFile pcx = RawPcx(8, 1, 4, {0xC0, 9, 1, 2, 0xC8, 5, 7, 7, 7, 7});
  pcx.xMax = 3;
  pcx.yMax = 1;
  pcx.endPalette = true;
  for (uint32_t i = 0; i < 256; i++) pcx.endColors.push_back(i * 0x010101);
  Picture* p = ReadWith(ReadPcx, fixtures::WritePcx(pcx));
  ASSERT_NE(p, nullptr);
  std::vector<int> got;
  for (Rgb c : AllPixels(p)) got.push_back(c.red);
  EXPECT_EQ(got, (std::vector<int>{1, 2, 5, 5, 7, 7, 7, 7}));
  FreePicture(p);
}

TEST(Pcx, RefusedFiles) {
  struct Case {
    const char* what;
    PcxFile pcx;
  };
  auto with = [](auto change) {
    PcxFile pcx = RawPcx(8, 1, 8, std::vector<uint8_t>(8, 1));
    pcx.endPalette = true;
    change(pcx);
    return pcx;
  };
  Case cases[] = {
      {"24 bits (8 x 3 planes)", with([](PcxFile& p) { p.planeCount = 3, p.data.resize(24, 1); })},
      {"6 bits (1 x 6 planes)", with([](PcxFile& p) { p.bitsPerPlane = 1, p.planeCount = 6; })},
      {"no planes", with([](PcxFile& p) { p.planeCount = 0; })},
      {"16 bits", with([](PcxFile& p) { p.planeCount = 2; })},
      {"lines shorter than the width", with([](PcxFile& p) { p.bytesPerLine = 7; })},
      {"planar lines shorter than the width", with([](PcxFile& p) { p.bitsPerPlane = 1, p.planeCount = 4, p.xMax = 16, p.bytesPerLine = 2; })},
      {"x maximum below x minimum", with([](PcxFile& p) { p.xMin = 9; })},
      {"width beyond 16 bits", with([](PcxFile& p) { p.xMax = 40000, p.bytesPerLine = 40000; })},
      {"height beyond what the data can fill", with([](PcxFile& p) { p.yMax = 30000, p.bytesPerLine = 30000; })},
      {"data ends before the last line", with([](PcxFile& p) {
         p.endPalette = false, p.bitsPerPlane = 1, p.planeCount = 4, p.bytesPerLine = 1, p.yMax = 1;
         p.data.resize(4);
       })},
  };
  for (const Case& c : cases) {
    Picture* p = ReadWith(ReadPcx, fixtures::WritePcx(c.pcx));
    EXPECT_EQ(p, nullptr) << c.what;
    FreePicture(p);
  }
}

TEST(Pcx, EveryTruncationFails) {
  std::vector<uint8_t> indices = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  ExpectEveryPrefixFails(ReadPcx, fixtures::WritePcx(fixtures::MakePcx(4, 3, 1, 4, indices, Colours(16))));
  // With an end palette a cut file just has other bytes where the palette is
  // looked for; one shorter than the palette's 769 bytes fails.
  std::string full = fixtures::WritePcx(fixtures::MakePcx(4, 3, 8, 1, indices, Colours(256)));
  for (size_t n = 0; n < 769; n++) {
    Picture* p = ReadWith(ReadPcx, full.substr(0, n));
    EXPECT_EQ(p, nullptr) << n;
    FreePicture(p);
  }
}

TEST(Pcx, AllocationFailuresReleaseEverything) {
  std::string bytes = fixtures::WritePcx(fixtures::MakePcx(4, 1, 8, 1, {1, 2, 3, 4}, Colours(256)));
  // Allocation 1 is the test's own record; then the palette, the line buffer
  // and the input buffer.
  for (long n = 2; n <= 4; n++) {
    CvFailAllocation(n);
    EXPECT_EQ(ReadWith(ReadPcx, bytes), nullptr) << "object allocation " << n;
    CvFailAllocation(0);
  }
  win::faults::FailNth(win::faults::Kind::GlobalMemory, 1);
  EXPECT_EQ(ReadWith(ReadPcx, bytes), nullptr);
  win::faults::ClearAll();
  Picture* p = ReadWith(ReadPcx, bytes);  // and the static line buffer is usable again
  EXPECT_NE(p, nullptr);
  FreePicture(p);
}

}  // namespace
