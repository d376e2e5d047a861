// The BMP reader: every bit count through both header kinds, the RLE8
// decoder's codes and its clipping, and the files it must refuse.
#include "resio/loadbmp.h"

#include "tests/fixtures/bmpwriter.h"
#include "tests/resio/readertest.h"

namespace {

using namespace readertest;
using fixtures::BmpFile;

// Describes BMP files field by field, lets the fixture writer turn them into bytes, and passes
// those to ReadBmp through ReadWith. Pixels are read back with At, whose row 0 is the top of the
// picture, and compared with colours worked out from the same source values; a refused file shows
// as a null picture. The RLE8 tests use a grey palette instead, so that a decoded colour is its
// own index and whole pictures can be compared as rows of numbers.
std::vector<uint32_t> Palette(int count) {
  std::vector<uint32_t> p;
  for (int i = 0; i < count; i++) p.push_back(uint32_t(0x010203 * i + 0x400000 * (i & 1)) & 0xFFFFFF);
  return p;
}

// Red sits in bits 10 to 14, green in 5 to 9, blue in 0 to 4; the masks drop bit 15. Repeating a
// channel's top three bits at the bottom reaches full scale: 31 becomes 248 + 7 = 255, 16 becomes
// 128 + 4 = 132.
Rgb Widen16(uint32_t v) {
  auto w = [](uint32_t c) { return int((c << 3) | (c >> 2)); };
  return {w(v >> 10 & 31), w(v >> 5 & 31), w(v & 31)};
}

struct DepthCase {
  int bitCount;
  // Selects the older core header, which is shorter than the info header and is followed by 3-byte
  // palette entries instead of 4-byte ones.
  bool core;
  // Mostly picked so that rows need padding to a multiple of 4 bytes: 5 pixels of 24 bits take 15
  // bytes and are stored in 16.
  int width;
};

class BmpDepths : public ::testing::TestWithParam<DepthCase> {};

TEST_P(BmpDepths, EveryPixelReadsBackFromTheTop) {
  const DepthCase c = GetParam();
  const int height = 3;
  std::vector<uint32_t> pixels;
  // Each mask keeps the values within what the bit count can store. The default branch serves 24
  // and 32 bits, leaving the fourth byte of a 32-bit pixel at zero.
  for (int i = 0; i < c.width * height; i++) {
    switch (c.bitCount) {
      case 1: pixels.push_back(uint32_t(i * 7 / 3) & 1); break;
      case 4: pixels.push_back(uint32_t(i * 5) & 15); break;
      case 8: pixels.push_back(uint32_t(i * 37) & 255); break;
      case 16: pixels.push_back(uint32_t(i * 4099) & 0x7FFF); break;
      default: pixels.push_back(uint32_t(i * 0x0A1B2C) & 0xFFFFFF); break;
    }
  }
  BmpFile bmp;
  bmp.width = c.width;
  bmp.height = height;
  bmp.bitCount = uint16_t(c.bitCount);
  bmp.coreHeader = c.core;
  bool indexed = c.bitCount <= 8;
  // The lowest byte of entry i is 3 * i modulo 256, which differs for all 256 entries, so a wrong
  // index cannot give the right colour.
  if (indexed) bmp.palette = Palette(1 << c.bitCount);
  bmp.data = fixtures::PackBmpRows(c.width, height, c.bitCount, pixels);
  Picture* p = ReadWith(ReadBmp, fixtures::WriteBmp(bmp));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->width, c.width);
  EXPECT_EQ(p->height, height);
  EXPECT_EQ(p->depth, c.bitCount);
  EXPECT_EQ(p->aspect, 1.0);
  EXPECT_EQ(p->paletteCount, indexed ? 1 << c.bitCount : 0);
  EXPECT_EQ(p->palette != nullptr, indexed);
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < c.width; x++) {
      // The list starts with the top row although the file stores the bottom row first, so a
      // picture read upside down fails here.
      uint32_t v = pixels[size_t(y * c.width + x)];
      int result = 0;
      Rgb got = At(p, x, y, &result);
      Rgb want = indexed ? FromHex(bmp.palette[v]) : c.bitCount == 16 ? Widen16(v) : FromHex(v);
      EXPECT_EQ(got, want) << "at " << x << "," << y;
      // Indexed pictures must also report the palette index itself; pictures without a palette
      // report 1.
      EXPECT_EQ(result, indexed ? int(v) : 1);
    }
  }
  FreePicture(p);
}

INSTANTIATE_TEST_SUITE_P(Info, BmpDepths,
                         ::testing::Values(DepthCase{1, false, 13}, DepthCase{4, false, 5}, DepthCase{8, false, 7},
                                           DepthCase{16, false, 3}, DepthCase{24, false, 5}, DepthCase{32, false, 3},
                                           DepthCase{1, false, 1}, DepthCase{24, false, 1}));
INSTANTIATE_TEST_SUITE_P(Core, BmpDepths,
                         ::testing::Values(DepthCase{1, true, 9}, DepthCase{4, true, 3}, DepthCase{8, true, 6},
                                           DepthCase{24, true, 7}));

TEST(Bmp, OnePixelWideRowsArePaddedAndReadFromTheLastStoredRow) {
  BmpFile bmp;
  bmp.height = 2;
  bmp.bitCount = 1;
  bmp.palette = {0x000000, 0xFFFFFF};
  // One pixel of 1 bit still takes a 4-byte row. The pixel is the highest bit of its first byte,
  // so 0x80 selects entry 1, white.
  bmp.data = {0x00, 0, 0, 0, 0x80, 0, 0, 0};  // stored bottom row 0, top row 1
  Picture* p = ReadWith(ReadBmp, fixtures::WriteBmp(bmp));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->planes.bytesPerRow, 4);
  EXPECT_EQ(At(p, 0, 0), (Rgb{255, 255, 255}));
  EXPECT_EQ(At(p, 0, 1), (Rgb{0, 0, 0}));
  FreePicture(p);
}

TEST(Bmp, StoredBytesAreBlueGreenRed) {
  BmpFile bmp;
  // Three colour bytes and one of padding; red is the third byte.
  bmp.data = {10, 20, 30, 0};
  Picture* p = ReadWith(ReadBmp, fixtures::WriteBmp(bmp));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(At(p, 0, 0), (Rgb{30, 20, 10}));
  FreePicture(p);
}

TEST(Bmp, SixteenBitChannelsAreWidenedToFullScale) {
  BmpFile bmp;
  bmp.width = 4;
  bmp.bitCount = 16;
  // 0x001F fills only the lowest five bits, which are blue. 0x0421 has the value 1 in each
  // channel, and 1 widens to 8.
  bmp.data = fixtures::PackBmpRows(4, 1, 16, {0x7FFF, 0x001F, 0x0421, 0x8000});
  Picture* p = ReadWith(ReadBmp, fixtures::WriteBmp(bmp));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(At(p, 0, 0), (Rgb{255, 255, 255}));
  EXPECT_EQ(At(p, 1, 0), (Rgb{0, 0, 255}));
  EXPECT_EQ(At(p, 2, 0), (Rgb{8, 8, 8}));
  EXPECT_EQ(At(p, 3, 0), (Rgb{0, 0, 0})) << "the top bit carries nothing";
  FreePicture(p);
}

TEST(Bmp, EightBitPaletteIsAlwaysReadWhole) {
  BmpFile bmp;
  bmp.width = 2;
  bmp.bitCount = 8;
  // Claims two colours while the file carries 256. Pixel 1 uses index 200, which a reader that
  // trusted the field would not have.
  bmp.colorsUsed = 2;
  bmp.palette = Palette(256);
  bmp.palette[200] = 0x123456;
  bmp.data = {1, 200, 0, 0};
  Picture* p = ReadWith(ReadBmp, fixtures::WriteBmp(bmp));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->paletteCount, 256);
  EXPECT_EQ(At(p, 1, 0), (Rgb{0x12, 0x34, 0x56}));
  FreePicture(p);

  // Two entries only, as the colours-used field would have it: too short.
  bmp.palette.resize(2);
  // 1078 is where the pixels begin after a whole palette, so the offset still promises 256
  // entries.
  bmp.dataOffset = 14 + 40 + 256 * 4;
  EXPECT_EQ(ReadWith(ReadBmp, fixtures::WriteBmp(bmp)), nullptr);
}

TEST(Bmp, FileSizeFieldSmallerThanThePixelsFailsLargerPasses) {
  BmpFile bmp;
  bmp.width = 2;
  bmp.height = 2;
  bmp.data = fixtures::PackBmpRows(2, 2, 24, {1, 2, 3, 4});
  // 14 bytes of file header, 40 of info header, and two rows of 6 bytes padded to 8: 70 in all. A
  // claim of 69 cuts into the pixels and fails; 1070 only promises too much and passes.
  uint32_t exact = 14 + 40 + 16;
  bmp.fileSize = exact - 1;
  EXPECT_EQ(ReadWith(ReadBmp, fixtures::WriteBmp(bmp)), nullptr);
  bmp.fileSize = exact + 1000;
  Picture* p = ReadWith(ReadBmp, fixtures::WriteBmp(bmp));
  EXPECT_NE(p, nullptr);
  FreePicture(p);
}

TEST(Bmp, RefusedHeaders) {
  struct Case {
    const char* what;
    BmpFile bmp;
  };
  // Each case starts from the same 2 x 2 picture and changes only what it names, along with any
  // palette that needs, so a refusal can be put down to that change.
  auto with = [](auto change) {
    BmpFile b;
    b.width = 2;
    b.height = 2;
    b.data = fixtures::PackBmpRows(2, 2, 24, {1, 2, 3, 4});
    change(b);
    return b;
  };
  // Several sizes would look harmless if cut to 16 bits: height 65537 would become 1, and a row of
  // 16384 pixels of 4 bytes is 65536 bytes, which would become 0. For the rows beyond the file,
  // 60000 bytes x 30000 rows is 1800000000, less than the claimed file size, so that field cannot
  // be what refuses it.
  Case cases[] = {
      {"header size 64", with([](BmpFile& b) { b.headerSize = 64; })},
      {"bit fields", with([](BmpFile& b) { b.compression = 3; })},
      {"unknown compression", with([](BmpFile& b) { b.compression = 4; })},
      {"RLE4", with([](BmpFile& b) { b.compression = 2, b.bitCount = 4, b.palette = Palette(16); })},
      {"bit count 2", with([](BmpFile& b) { b.bitCount = 2, b.palette = Palette(4); })},
      {"bit count 0", with([](BmpFile& b) { b.bitCount = 0; })},
      {"negative height", with([](BmpFile& b) { b.height = -2; })},
      {"negative width", with([](BmpFile& b) { b.width = -2; })},
      {"width beyond 16 bits", with([](BmpFile& b) { b.width = 32768; })},
      {"height beyond 16 bits", with([](BmpFile& b) { b.height = 65537; })},
      {"row beyond 16 bits", with([](BmpFile& b) { b.width = 16384, b.bitCount = 32; })},
      {"core header with 16 bits", with([](BmpFile& b) { b.coreHeader = true, b.bitCount = 16; })},
      {"rows beyond the file", with([](BmpFile& b) { b.width = 20000, b.height = 30000, b.fileSize = 0xFFFFFFF0; })},
      {"pixel data offset past the end", with([](BmpFile& b) { b.dataOffset = 1000; })},
  };
  for (const Case& c : cases) {
    std::string bytes = fixtures::WriteBmp(c.bmp);
    bytes[0] = 'B';
    Picture* p = ReadWith(ReadBmp, bytes);
    EXPECT_EQ(p, nullptr) << c.what;
    FreePicture(p);
  }
  // Only the second signature byte is wrong here; the rest is a file that would load.
  EXPECT_EQ(ReadWith(ReadBmp, "BA" + fixtures::WriteBmp(with([](BmpFile&) {})).substr(2)), nullptr);
}

// Zero width and height are not an error: the reader returns a picture that must be freed like any
// other.
TEST(Bmp, EmptyPictureLoads) {
  BmpFile bmp;
  bmp.width = 0;
  bmp.height = 0;
  Picture* p = ReadWith(ReadBmp, fixtures::WriteBmp(bmp));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->width, 0);
  FreePicture(p);
}

TEST(Bmp, EveryTruncationFails) {
  BmpFile bmp;
  bmp.width = 3;
  bmp.height = 2;
  bmp.bitCount = 4;
  bmp.palette = Palette(16);
  bmp.data = fixtures::PackBmpRows(3, 2, 4, {1, 2, 3, 4, 5, 6});
  ExpectEveryPrefixFails(ReadBmp, fixtures::WriteBmp(bmp));
  // The same picture with the other header puts the palette and pixels at other offsets, so the
  // cuts fall in different fields.
  bmp.coreHeader = true;
  ExpectEveryPrefixFails(ReadBmp, fixtures::WriteBmp(bmp));
}

// --- RLE8 ------------------------------------------------------------------------------

// An 8-bit RLE8 picture of `width` x `height` over the given codes, with a
// palette whose entry i is grey i, so that each pixel reads back its index.
BmpFile Rle8File(int width, int height, std::vector<uint8_t> codes) {
  BmpFile bmp;
  bmp.width = width;
  bmp.height = height;
  bmp.bitCount = 8;
  bmp.compression = 1;
  for (uint32_t i = 0; i < 256; i++) bmp.palette.push_back(i * 0x010101);
  bmp.data = std::move(codes);
  return bmp;
}

// Null when the reader refuses the file; otherwise the caller frees the picture.
Picture* ReadRle8(int width, int height, std::vector<uint8_t> codes) {
  return ReadWith(ReadBmp, fixtures::WriteBmp(Rle8File(width, height, std::move(codes))));
}

// The stored rows (bottom first) as indices.
std::vector<std::vector<int>> StoredRows(Picture* p) {
  std::vector<std::vector<int>> rows;
  // At counts from the top, so going down from height - 1 gives the order in which the codes wrote
  // the rows. Reading only red is enough because the palette is grey.
  for (int y = p->height - 1; y >= 0; y--) {
    std::vector<int> row;
    for (int x = 0; x < p->width; x++) row.push_back(At(p, x, y).red);
    rows.push_back(row);
  }
  return rows;
}

using Rows = std::vector<std::vector<int>>;

// Three pixels of 0x41, end of line, two of 0x42, end of bitmap. Pixels that no code reaches read
// as index 0.
TEST(BmpRle8, RunEndOfLineAndEndOfBitmap) {
  Picture* p = ReadRle8(4, 2, {0x03, 0x41, 0x00, 0x00, 0x02, 0x42, 0x00, 0x01});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->formatMode, 1u);
  EXPECT_EQ(p->packedSize, 8);
  EXPECT_EQ(StoredRows(p), (Rows{{0x41, 0x41, 0x41, 0}, {0x42, 0x42, 0, 0}}));
  FreePicture(p);
}

// An absolute run of 3 is followed by a pad byte, here 0xEE, to keep the codes on even offsets;
// the run of 4 has none. If the pad were not skipped, 0xEE would be read as the next run's count.
TEST(BmpRle8, AbsoluteRunsSkipTheirPadByte) {
  Picture* p = ReadRle8(8, 2, {0x00, 0x03, 1, 2, 3, 0xEE, 0x02, 9, 0x00, 0x00,  // odd run, pad, then a run
                               0x00, 0x04, 4, 5, 6, 7, 0x01, 8, 0x00, 0x01});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(StoredRows(p), (Rows{{1, 2, 3, 9, 9, 0, 0, 0}, {4, 5, 6, 7, 8, 0, 0, 0}}));
  FreePicture(p);
}

TEST(BmpRle8, DeltaMovesRightAndDownAndCarriesPastTheRowEnd) {
  // Width 4 gives rows of 4 bytes: x 1 + 6 = 7 carries into the next row at x 3.
  Picture* p = ReadRle8(4, 4, {0x01, 0x11, 0x00, 0x02, 0x06, 0x01, 0x01, 0x22,  // carry to row 1, down to 2
                               0x00, 0x02, 0x01, 0x00, 0x01, 0x33,              // x 4 + 1 carries: row 3, x 1
                               0x00, 0x01});
  ASSERT_NE(p, nullptr);
  // The deltas behave like moves of one byte offset: after 0x11 it is 1, and 1 + 6 + 4 = 11 is row
  // 2, x 3. Writing 0x22 makes it 12, and one more gives 13, row 3, x 1.
  EXPECT_EQ(StoredRows(p), (Rows{{0x11, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0x22}, {0, 0x33, 0, 0}}));
  FreePicture(p);
}

TEST(BmpRle8, CodesOutsideThePixelsAreClippedAndDecodingGoesOn) {
  Picture* p = ReadRle8(4, 2, {0x06, 0x55,                    // run past the row end: 4 bytes kept
                               0x00, 0x05, 1, 2, 3, 4, 5, 0,  // absolute run starting past the end: dropped
                               0x00, 0x00, 0x02, 0x66,         // next row
                               0x00, 0x02, 0x00, 0x09,         // delta far below the last row
                               0xFF, 0x77, 0x00, 0x05, 1, 2, 3, 4, 5, 0, 0x00, 0x01});
  ASSERT_NE(p, nullptr);
  // Unlike a delta, a run does not carry: the surplus of the six 0x55 is dropped, and the
  // end-of-line code still leads to the start of row 1. Dropped absolute runs must still have
  // their bytes and pad consumed, or those would be read as codes.
  EXPECT_EQ(StoredRows(p), (Rows{{0x55, 0x55, 0x55, 0x55}, {0x66, 0x66, 0, 0}}));
  FreePicture(p);
  // A run at the end of a carried delta into the last row stays within it.
  p = ReadRle8(4, 2, {0x00, 0x02, 0x07, 0x00, 0x09, 0x44, 0x00, 0x01});
  ASSERT_NE(p, nullptr);
  // With rows of 4 the delta of 7 lands on row 1, x 3, the last pixel, so one of the nine 0x44 is
  // kept.
  EXPECT_EQ(StoredRows(p), (Rows{{0, 0, 0, 0}, {0, 0, 0, 0x44}}));
  FreePicture(p);
}

TEST(BmpRle8, TruncatedCodesKeepWhatWasDecoded) {
  // The packed size covers the bytes; the codes simply stop.
  Picture* p = ReadRle8(4, 2, {0x02, 0x07, 0x00, 0x00, 0x03});
  ASSERT_NE(p, nullptr);
  // The final 0x03 is a count without its value and writes nothing.
  EXPECT_EQ(StoredRows(p), (Rows{{7, 7, 0, 0}, {0, 0, 0, 0}}));
  FreePicture(p);
  p = ReadRle8(6, 1, {0x00, 0x05, 1, 2});
  ASSERT_NE(p, nullptr);
  // The run promises five bytes and two are there; both are kept.
  EXPECT_EQ(StoredRows(p), (Rows{{1, 2, 0, 0, 0, 0}}));
  FreePicture(p);
}

TEST(BmpRle8, EncodedPictureRoundTrips) {
  const int w = 37, h = 5;
  std::vector<uint8_t> indices;
  // Six equal values followed by five changing ones give the encoder both repeated and absolute
  // runs. Neither 11 nor 4 divides the width of 37, so the pattern shifts from row to row and
  // stored rows need padding.
  for (int i = 0; i < w * h; i++) indices.push_back(uint8_t(i % 11 < 6 ? 3 : i * 13));
  Picture* p = ReadRle8(w, h, fixtures::EncodeBmpRle8(w, h, indices));
  ASSERT_NE(p, nullptr);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) ASSERT_EQ(At(p, x, y).red, indices[size_t(y * w + x)]) << x << "," << y;
  FreePicture(p);
}

TEST(BmpRle8, PackedDataBeyondTheFileOrTooSmallForThePictureFails) {
  BmpFile bmp = Rle8File(4, 2, {0x03, 0x41, 0x00, 0x01});
  // One byte more than the four codes, so the packed data would end past the file.
  bmp.imageSize = 5;
  EXPECT_EQ(ReadWith(ReadBmp, fixtures::WriteBmp(bmp)), nullptr);
  // Four packed bytes cannot fill more than 512 bytes and a row.
  bmp.imageSize = 4;
  bmp.width = 128;
  // 128 x 6 = 768 bytes is above the bound of 512 + 128 = 640; five rows are exactly 640 and load.
  bmp.height = 6;
  EXPECT_EQ(ReadWith(ReadBmp, fixtures::WriteBmp(bmp)), nullptr);
  bmp.height = 5;
  Picture* p = ReadWith(ReadBmp, fixtures::WriteBmp(bmp));
  EXPECT_NE(p, nullptr);
  FreePicture(p);
  bmp.width = 4;
  bmp.height = 2;
  ExpectEveryPrefixFails(ReadBmp, fixtures::WriteBmp(bmp));
}

TEST(Bmp, AllocationFailuresReleaseEverything) {
  std::string bytes = fixtures::WriteBmp(Rle8File(4, 2, {0x03, 0x41, 0x00, 0x01}));
  // Allocation 1 is the test's own record, 2 the palette, 3 the packed-data buffer.
  for (long n = 2; n <= 3; n++) {
    // Set after the file's bytes are built, so the count applies to the read alone.
    CvFailAllocation(n);
    EXPECT_EQ(ReadWith(ReadBmp, bytes), nullptr) << "object allocation " << n;
    // Switches the fault off before the next round or the later steps allocate.
    CvFailAllocation(0);
  }
  // Global memory has its own fault counter, so its first allocation is made to fail separately,
  // with object allocations working again.
  win::faults::FailNth(win::faults::Kind::GlobalMemory, 1);
  EXPECT_EQ(ReadWith(ReadBmp, bytes), nullptr);
  win::faults::ClearAll();
}

}  // namespace
