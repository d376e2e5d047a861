// The Targa reader: both depths, the four origins, and the files it refuses.
#include "resio/loadtga.h"

#include "tests/fixtures/tgawriter.h"
#include "tests/resio/readertest.h"

namespace {

using namespace readertest;
using fixtures::TgaFile;

// All twelve component bytes are different, so a swapped channel shows as clearly as a misplaced
// pixel.
constexpr uint32_t P = 0x102030, Q = 0x405060, R = 0x708090, S = 0xA0B0C0;

TEST(Tga, OriginBitsChooseTheCornerOfTheFirstStoredPixel) {
  // Stored rows P Q then R S; what ends up on top for each descriptor.
  struct Case {
    // Bit 0x20 says that the first stored row is the top one, and bit 0x10 that each row is stored
    // from right to left. With 0x10 alone the stored rows P Q and R S are turned upside down and
    // mirrored: R S becomes the top row, read as S R, and Q P follows.
    uint8_t descriptor;
    std::vector<uint32_t> topDown;
  } cases[] = {
      {0x00, {R, S, P, Q}},
      {0x20, {P, Q, R, S}},
      {0x30, {Q, P, S, R}},
      {0x10, {S, R, Q, P}},
  };
  // A 32-bit file must give the same picture as a 24-bit one, including a reported depth of 24.
  for (int depth : {24, 32}) {
    for (const Case& c : cases) {
      TgaFile tga;
      tga.width = 2;
      tga.height = 2;
      tga.depth = uint8_t(depth);
      tga.descriptor = c.descriptor;
      // PackTgaPixels with descriptor 0x20 stores the given order as it is.
      tga.data = fixtures::PackTgaPixels(2, 2, depth, 0x20, {P, Q, R, S}, 0x77);
      Picture* p = ReadWith(ReadTga, fixtures::WriteTga(tga));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->depth, 24);
      EXPECT_EQ(p->palette, nullptr);
      EXPECT_EQ(p->aspect, 0.0);
      std::vector<Rgb> want;
      for (uint32_t v : c.topDown) want.push_back(FromHex(v));
      EXPECT_EQ(AllPixels(p), want) << "descriptor " << int(c.descriptor) << ", depth " << depth;
      // The structure starts out zeroed and the stored fourth byte is 0x77, so spare can only stay
      // 0 if that byte is not handed on.
      PixelRGB out{};
      EXPECT_EQ(p->readPixel(&out, p, 0, 0), 1);
      EXPECT_EQ(out.spare, 0) << "the fourth stored byte has no effect";
      FreePicture(p);
    }
  }
}

TEST(Tga, WiderPicturesRoundTrip) {
  std::vector<uint32_t> pixels;
  // Rows of 7 pixels take 21 bytes, which is no multiple of four, so a reader that expected padded
  // rows would drift from the second row on. The largest value, 20 * 0x0B0D11, still fits in 24
  // bits.
  for (int i = 0; i < 7 * 3; i++) pixels.push_back(uint32_t(i * 0x0B0D11));
  Picture* p = ReadWith(ReadTga, fixtures::MakeTga(7, 3, 24, 0x10, pixels));
  ASSERT_NE(p, nullptr);
  std::vector<Rgb> want;
  for (uint32_t v : pixels) want.push_back(FromHex(v));
  EXPECT_EQ(AllPixels(p), want);
  FreePicture(p);
}

TEST(Tga, RowsReadInSeveralBlocksLandInTheirPlaces) {
  // Rows of 90000 bytes: the reader takes them two at a time.
  const int w = 30000, h = 5;
  std::vector<uint32_t> pixels(size_t(w) * h);
  for (int y = 0; y < h; y++) {
    // Red marks the left end of a row and green the right end, so a mirrored row is told apart
    // from a misplaced one. MakeTga takes the pixels from the top left and stores them in the
    // order the descriptor asks for.
    pixels[size_t(y) * w] = 0x010000u * uint32_t(y + 1);
    pixels[size_t(y) * w + w - 1] = 0x000100u * uint32_t(y + 1);
  }
  // The first descriptor stores rows from the bottom up, left to right; the second from the top
  // down, right to left. Between them, both kinds of reversal are tried across block borders,
  // including the last block with its single row.
  for (uint8_t descriptor : {uint8_t(0x00), uint8_t(0x30)}) {
    Picture* p = ReadWith(ReadTga, fixtures::MakeTga(w, h, 24, descriptor, pixels));
    ASSERT_NE(p, nullptr);
    for (int y = 0; y < h; y++) {
      EXPECT_EQ(At(p, 0, y), (Rgb{y + 1, 0, 0})) << int(descriptor) << " row " << y;
      EXPECT_EQ(At(p, w - 1, y), (Rgb{0, y + 1, 0})) << int(descriptor) << " row " << y;
    }
    FreePicture(p);
  }
}

TEST(Tga, EmptyPicturesLoad) {
  // A width or height of zero is a valid, empty picture to this reader, whereas the PPM reader
  // refuses both.
  for (auto [width, height] : {std::pair{1, 0}, std::pair{0, 5}, std::pair{0, 0}}) {
    TgaFile tga;
    tga.width = uint16_t(width);
    tga.height = uint16_t(height);
    tga.descriptor = 0x10;
    Picture* p = ReadWith(ReadTga, fixtures::WriteTga(tga));
    ASSERT_NE(p, nullptr) << width << "x" << height;
    EXPECT_EQ(p->width, width);
    EXPECT_EQ(p->height, height);
    FreePicture(p);
  }
}

TEST(Tga, RefusedFiles) {
  // The 12 bytes are 2 x 2 pixels of three bytes, and each case then changes what it names. At 16
  // bits only 8 bytes would be needed, so that case cannot fail for want of data. The size of
  // 30000 x 30000 keeps each side within 16 bits, but its 2,700,000,000 bytes exceed both the file
  // and a signed 32-bit count.
  auto with = [](auto change) {
    TgaFile tga;
    tga.width = 2;
    tga.height = 2;
    tga.data = std::vector<uint8_t>(12, 5);
    change(tga);
    return fixtures::WriteTga(tga);
  };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"identification field", with([](TgaFile& t) { t.idLength = 1; })},
      {"colour map", with([](TgaFile& t) { t.colorMapType = 1; })},
      {"run-length encoded", with([](TgaFile& t) { t.imageType = 10; })},
      {"16 bits", with([](TgaFile& t) { t.depth = 16; })},
      {"width beyond 16 bits", with([](TgaFile& t) { t.width = 40000; })},
      {"height beyond 16 bits", with([](TgaFile& t) { t.height = 65535; })},
      {"rows beyond the file", with([](TgaFile& t) { t.width = 30000, t.height = 30000; })},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadWith(ReadTga, c.bytes), nullptr) << c.what;
}

TEST(Tga, EveryTruncationFails) {
  // The file is an 18-byte header and 3 * 2 * 4 = 24 bytes of pixels with nothing spare at the
  // end, so even losing the last byte must make the load fail.
  ExpectEveryPrefixFails(ReadTga, fixtures::MakeTga(3, 2, 32, 0, {1, 2, 3, 4, 5, 6}));
}

TEST(Tga, AllocationFailuresReleaseEverything) {
  std::string bytes = fixtures::MakeTga(3, 2, 24, 0, {1, 2, 3, 4, 5, 6});
  for (long n = 2; n <= 3; n++) {  // 1 is the test's own record; then the buffer and the line
    CvFailAllocation(n);
    EXPECT_EQ(ReadWith(ReadTga, bytes), nullptr) << "object allocation " << n;
    CvFailAllocation(0);
  }
}

}  // namespace
