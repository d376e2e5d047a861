// The DIB conversion and the DIB path of the drawing on a 256-colour
// palette display.
#include "tests/display/harness.h"

#include <cstring>
#include <set>

namespace display_test {
namespace {

using namespace win;

// A DIB has to go back through FreeDib, not delete; unique_ptr does not call this for null, so a
// failed conversion needs no special handling.
struct DibDeleter {
  void operator()(DibImage* dib) const { FreeDib(dib); }
};
using DibPtr = std::unique_ptr<DibImage, DibDeleter>;

// Not really grey: the first three fields differ, for example 16, 12 and 250 for entry 5, so
// swapped colour channels are noticed. The first field is never 0 below entry 85, where 3 * 85 + 1
// = 256 wraps, so short palettes stand out from the black filling.
std::vector<PaletteEntry> Greys(int count) {
  std::vector<PaletteEntry> palette;
  for (int i = 0; i < count; ++i) palette.push_back({uint8_t(i * 3 + 1), uint8_t(i * 2 + 2), uint8_t(255 - i), 0});
  return palette;
}

TEST(PictureToDib, LayoutOfAThreeByTwoPicture) {
  auto pic = MakeIndexedPicture(3, 2, Greys(16), [](int x, int y) { return 1 + x + 3 * y; });
  DibPtr dib(PictureToDib(nullptr, &pic->picture));
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(dib->stride, 4);
  // One block holds the 40-byte header, 256 colour entries of 4 bytes and then the pixels, which
  // therefore start at byte 1064 whatever the size of the palette.
  EXPECT_EQ(dib->pixels - dib->headerBlock, 40 + 1024);
  BITMAPINFOHEADER header;
  std::memcpy(&header, dib->headerBlock, sizeof(header));
  EXPECT_EQ(header.biSize, 40u);
  EXPECT_EQ(header.biWidth, 3);
  EXPECT_EQ(header.biHeight, 2) << "positive: rows bottom-up";
  EXPECT_EQ(header.biPlanes, 1);
  EXPECT_EQ(header.biBitCount, 8);
  EXPECT_EQ(header.biCompression, BI_RGB);
  EXPECT_EQ(header.biSizeImage, 0u);
  EXPECT_EQ(header.biClrUsed, 0u);
  // The top picture row is the second stored row; the fourth byte stays 0.
  const uint8_t bottomFirst[8] = {4, 5, 6, 0, 1, 2, 3, 0};
  EXPECT_EQ(std::memcmp(dib->pixels, bottomFirst, 8), 0);
  // Colour table: blue, green, red, 0.
  const uint8_t* table = dib->headerBlock + 40;
  EXPECT_EQ(table[4 * 5 + 0], pic->palette[5].blue);
  EXPECT_EQ(table[4 * 5 + 1], pic->palette[5].green);
  EXPECT_EQ(table[4 * 5 + 2], pic->palette[5].red);
  EXPECT_EQ(table[4 * 5 + 3], 0);
  for (int i = 16 * 4; i < 1024; ++i) ASSERT_EQ(table[i], 0) << "entries 16 to 255 are black";
}

TEST(PictureToDib, StrideAndPalettesOfOtherSizes) {
  struct Case {
    int width, height, paletteCount, stride;
  };
  // Widths 4, 5, 1 and 8 round up to strides of 4, 8, 4 and 8. The palettes are a full one, a
  // short one, none at all, and one of 300 entries of which only the first 256 are taken.
  for (Case c : {Case{4, 1, 256, 4}, Case{5, 2, 2, 8}, Case{1, 1, 0, 4}, Case{8, 3, 300, 8}}) {
    auto pic = MakeIndexedPicture(c.width, c.height, Greys(c.paletteCount), [&](int x, int) {
      return c.paletteCount > 0 ? x % c.paletteCount : x;
    });
    if (c.paletteCount == 0) pic->picture.palette = nullptr;
    DibPtr dib(PictureToDib(nullptr, &pic->picture));
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->stride, c.stride) << c.width;
    const uint8_t* table = dib->headerBlock + 40;
    int copied = std::min(c.paletteCount, 256);
    for (int i = 0; i < 256; ++i) {
      uint8_t want = i < copied ? pic->palette[i].red : 0;
      ASSERT_EQ(table[4 * i + 2], want) << "entry " << i << " of a " << c.paletteCount << "-entry palette";
    }
  }
}

class DibTest : public DisplayFixture {};

TEST_F(DibTest, FailuresShowTheirMessagesAndKeepNothing) {
  StartDisplay(8);
  auto pic = MakeIndexedPicture(4, 4, Greys(4), [](int x, int) { return x; });
  // Failing the first and then the second heap allocation tells the two messages apart: the first
  // belongs to the DIB itself, the second to its bitmap block. The order of these allocations is
  // thus part of what is tested.
  faults::FailNth(faults::Kind::Heap, 1);
  EXPECT_EQ(PictureToDib(window_, &pic->picture), nullptr);
  faults::FailNth(faults::Kind::Heap, 2);
  EXPECT_EQ(PictureToDib(window_, &pic->picture), nullptr);
  faults::ClearAll();
  const auto& boxes = win::testing::MessageBoxesShown();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Cannot allocate DIB");
  EXPECT_EQ(boxes[1].text, "Cannot allocate bitmap");
  for (const auto& box : boxes) {
    EXPECT_EQ(box.caption, "Lantern");
    EXPECT_EQ(box.owner, window_);
    EXPECT_EQ(box.type, MB_OK);
  }

  // The drawing then reports the conversion failure and draws nothing.
  win::testing::ClearMessageBoxes();
  Show(pic.get());
  FillWindow({0, 0, 0});
  std::vector<Rgb> before = WindowPixels();
  // Two boxes are expected, first the one from the conversion and then the one from the drawing.
  // The window context must be released on this path too, which the null windowDC shows.
  faults::FailNth(faults::Kind::Heap, 1);
  DrawPicture(&displayContext);
  faults::ClearAll();
  EXPECT_EQ(currentDib, nullptr);
  ASSERT_EQ(win::testing::MessageBoxesShown().size(), 2u);
  EXPECT_EQ(win::testing::MessageBoxesShown()[1].text, "Error in conversion");
  EXPECT_EQ(win::testing::MessageBoxesShown()[1].type, MB_OK | MB_ICONERROR);
  EXPECT_EQ(WindowPixels(), before);
  EXPECT_EQ(displayContext.windowDC, nullptr);
}

TEST_F(DibTest, ActualSizeCopiesOneToOneAndTheOffscreenCopyIsStretched) {
  StartDisplay(8, 100, 20);
  // The picture is half the window in both directions, so the direct drawing at its own size and
  // the off-screen copy doubled to 100 by 20 give clearly different images.
  auto pic = MakeIndexedPicture(50, 10, Greys(16), [](int x, int y) { return (x + y) % 16; });
  Show(pic.get());
  FillWindow({0, 0, 0});
  DrawPicture(&displayContext);
  ASSERT_NE(currentDib, nullptr);
  std::vector<Rgb> seen = WindowPixels();
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 50; ++x) ASSERT_EQ(seen[size_t(y) * 100 + x], pic->At(x, y)) << x << "," << y;
  EXPECT_EQ(seen[size_t(15) * 100 + 70], (Rgb{0, 0, 0})) << "beyond the picture the window keeps its pixels";

  // The off-screen copy holds the picture stretched over the whole client area.
  Repaint();
  seen = WindowPixels();
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 100; ++x) {
      // When doubling, a pixel may come from either neighbouring source column and row, so all of
      // these indices are accepted. At (7, 3) the columns are 3 and 4 and the rows 1 and 2, which
      // allows 4, 5 and 6. Row 0 of the picture then serves as the list of colours by index.
      std::set<int> from;
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) from.insert((x / 2 + j + y / 2 + i) % 16);
      Rgb c = seen[size_t(y) * 100 + x];
      bool ok = false;
      for (int index : from) ok = ok || c == pic->At(index, 0);
      ASSERT_TRUE(ok) << x << "," << y << " shows " << c;
    }
  }
}

TEST_F(DibTest, ReducedSizesAreStretchedOntoTheWindow) {
  StartDisplay(8, 100, 20);
  // Each 2 by 2 block has a single colour, so halving has one exact answer whichever pixel of the
  // block is taken.
  auto pic = MakeIndexedPicture(200, 40, Greys(8), [](int x, int y) { return (x / 2 + y / 2) % 8; });
  Show(pic.get());
  sizeMode = 2;
  DrawPicture(&displayContext);
  std::vector<Rgb> window = WindowPixels();
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(window[size_t(y) * 100 + x], pic->At(2 * x, 2 * y)) << x << "," << y;
  // Repainting must give the same image, because at this size mode the reduced picture fills the
  // client area just as the off-screen copy does.
  Repaint();
  EXPECT_EQ(WindowPixels(), window);

  // The next drawing through the render path frees the DIB.
  auto direct = MakeRgbPicture(200, 40, Pattern);
  Show(direct.get());
  DrawPicture(&displayContext);
  EXPECT_EQ(currentDib, nullptr);
}

TEST_F(DibTest, AnEightBitPictureWithoutPaletteTakesTheRenderPath) {
  // As an 8-plane HAM picture is: depth 8, direct colour, no palette.
  StartDisplay(8, 100, 4);
  auto pic = MakeRgbPicture(100, 4, Pattern);
  // Only the depth is changed and no palette is added, so a depth of 8 alone must not select the
  // DIB path.
  pic->picture.depth = 8;
  Show(pic.get());
  DrawPicture(&displayContext);
  EXPECT_EQ(currentDib, nullptr);
  // The window is 100 pixels wide, so index 100 + x below is row 1.
  std::vector<Rgb> seen = WindowPixels();
  for (int x = 0; x < 100; ++x) EXPECT_TRUE(ShowsRecord(8, pic->At(x, 1), seen[100 + x], x, 1));
}

}  // namespace
}  // namespace display_test
