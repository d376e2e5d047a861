// Device capabilities per depth, memory contexts, bitmaps, brushes and their
// lifetimes.
#include "tests/platform/gdi_fixture.h"

namespace gdi_test {
namespace {

// Checks what the GDI layer reports at each display depth and how its contexts, bitmaps and
// brushes behave, judged by return values and by pixels read back with Raw (stored value) or Shown
// (colour). The two parameterized suites run one body over rows of expected values, CapsCase and
// BrushCase. The other tests use the fixture's 32-bit display unless they call UseDepth. UseDepth
// resets the layer, so it has to come before any context or bitmap is made.
struct CapsCase {
  int bpp;
  int sizePalette;
  bool rcPalette;
  int numColors;
};

class DeviceCapsTest : public GdiTest, public ::testing::WithParamInterface<CapsCase> {};

TEST_P(DeviceCapsTest, ReportTheDisplayDepth) {
  const CapsCase& c = GetParam();
  UseDepth(c.bpp);
  EXPECT_EQ(internal::DisplayBitsPerPixel(), c.bpp);
  // A memory context reports the display it is compatible with.
  for (HDC dc : {GetDC(nullptr), CreateCompatibleDC(nullptr)}) {
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), c.bpp);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
    EXPECT_EQ((GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0, c.rcPalette);
    EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), c.sizePalette);
    EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), c.numColors);
    // With a null buffer the call only reports how many entries there are.
    EXPECT_EQ(GetSystemPaletteEntries(dc, 0, 256, nullptr), c.rcPalette ? 256u : 0u);
  }
  HDC dc = CreateCompatibleDC(nullptr);
  // Each call returns the use it replaced, so the second line proves that the first took effect,
  // and the display ends at SYSPAL_STATIC again. Without a palette both calls fail.
  EXPECT_EQ(SetSystemPaletteUse(dc, SYSPAL_NOSTATIC), c.rcPalette ? SYSPAL_STATIC : SYSPAL_ERROR);
  EXPECT_EQ(SetSystemPaletteUse(dc, SYSPAL_STATIC), c.rcPalette ? SYSPAL_NOSTATIC : SYSPAL_ERROR);
  // 7 is not a palette use, so it is refused even on the palette display.
  EXPECT_EQ(SetSystemPaletteUse(dc, 7), SYSPAL_ERROR);
}

INSTANTIATE_TEST_SUITE_P(Depths, DeviceCapsTest,
                         ::testing::Values(CapsCase{8, 256, true, 20}, CapsCase{16, 0, false, -1},
                                           CapsCase{24, 0, false, -1}, CapsCase{32, 0, false, -1}));

// Covers a number that is no supported depth, an empty value, a non-number and a missing variable.
// ResetDisplay follows each change so that the depth is worked out afresh.
TEST_F(GdiTest, UnknownOrUnsetDepthIsThirtyTwo) {
  for (const char* value : {"12", "", "abc"}) {
    setenv("LANTERN_DISPLAY_BPP", value, 1);
    internal::ResetDisplay();
    EXPECT_EQ(internal::DisplayBitsPerPixel(), 32) << value;
  }
  unsetenv("LANTERN_DISPLAY_BPP");
  internal::ResetDisplay();
  EXPECT_EQ(internal::DisplayBitsPerPixel(), 32);
}

TEST_F(GdiTest, DeviceCapsOfNoContextIsZero) {
  EXPECT_EQ(GetDeviceCaps(nullptr, BITSPIXEL), 0);
  HDC dc = CreateCompatibleDC(nullptr);
  DeleteDC(dc);
  // The handle of a deleted context counts as no context, just like null.
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 0);
}

TEST_F(GdiTest, MemoryContextStartsWithTheStockOneByOneBitmap) {
  HDC a = CreateCompatibleDC(nullptr);
  HDC b = CreateCompatibleDC(a);
  HBITMAP bmp = CreateCompatibleBitmap(a, 4, 3);
  HGDIOBJ stockA = SelectObject(a, bmp);
  ASSERT_NE(stockA, nullptr);
  // SelectObject returns what it replaced; both contexts started with the same stock bitmap.
  EXPECT_EQ(SelectObject(b, stockA), stockA);
  EXPECT_EQ(SelectObject(a, stockA), bmp);
  // Deleting a stock object reports success but does nothing: the next line still gets stockA back
  // as the bitmap that was selected.
  EXPECT_TRUE(DeleteObject(stockA));  // stock objects are never deleted
  EXPECT_EQ(SelectObject(a, bmp), stockA);
  // (3, 2) is the last pixel of the 4 x 3 bitmap and starts at 0. Column 4 is outside it, which
  // Raw reports as -1.
  EXPECT_EQ(Raw(a, 3, 2), 0);
  EXPECT_EQ(Raw(a, 4, 0), -1);
}

TEST_F(GdiTest, BitmapLivesInOneContextAndIsNotDeletedWhileSelected) {
  HDC a = CreateCompatibleDC(nullptr);
  HDC b = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(a, 2, 2);
  HGDIOBJ stock = SelectObject(a, bmp);
  // The bitmap is still selected into a, so b refuses it.
  EXPECT_EQ(SelectObject(b, bmp), nullptr);
  EXPECT_FALSE(DeleteObject(bmp));
  // Putting the stock bitmap back is what releases bmp for another context.
  SelectObject(a, stock);
  EXPECT_NE(SelectObject(b, bmp), nullptr);
  // Deleting the context lets the bitmap go.
  EXPECT_TRUE(DeleteDC(b));
  EXPECT_TRUE(DeleteObject(bmp));
  EXPECT_FALSE(DeleteObject(bmp));
  EXPECT_EQ(SelectObject(a, bmp), nullptr);
}

TEST_F(GdiTest, ObjectCallsRefuseWhatIsNotTheirs) {
  HDC dc = CreateCompatibleDC(nullptr);
  HPALETTE pal = NewPalette({Rgb(1, 2, 3)});
  EXPECT_EQ(SelectObject(dc, pal), nullptr);  // palettes go through SelectPalette
  EXPECT_EQ(SelectObject(dc, nullptr), nullptr);
  EXPECT_EQ(SelectObject(nullptr, GetStockObject(WHITE_BRUSH)), nullptr);
  EXPECT_FALSE(DeleteObject(nullptr));
  EXPECT_EQ(CreateCompatibleBitmap(nullptr, 2, 2), nullptr);
  EXPECT_EQ(CreateCompatibleBitmap(dc, -1, 2), nullptr);
  // At 32 bits a pixel this would need 40,000,000,000 bytes, more than a 32-bit size can hold.
  EXPECT_EQ(CreateCompatibleBitmap(dc, 100000, 100000), nullptr);
  EXPECT_EQ(GetStockObject(99), nullptr);
  EXPECT_EQ(GetStockObject(DEFAULT_PALETTE), GetDefaultPalette());
  HDC window = GetDC(nullptr);
  EXPECT_FALSE(DeleteDC(window));  // given back with ReleaseDC, not deleted
  // The reverse mix-up: a context from CreateCompatibleDC cannot be given back with ReleaseDC.
  EXPECT_EQ(ReleaseDC(nullptr, dc), 0);
  EXPECT_EQ(ReleaseDC(nullptr, window), 1);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
}

TEST_F(GdiTest, EmptyBitmapIsARealObject) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP empty = CreateCompatibleBitmap(dc, 0, 0);
  ASSERT_NE(empty, nullptr);
  HGDIOBJ old = SelectObject(dc, empty);
  RECT all{0, 0, 10, 10};
  // The rectangle lies wholly outside the 0 x 0 bitmap, yet a fill with nothing to paint still
  // succeeds.
  EXPECT_EQ(FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
  SelectObject(dc, old);
  EXPECT_TRUE(DeleteObject(empty));
}

struct BrushCase {
  int bpp;
  int stock;
  uint32_t shown;
};

class StockBrushTest : public GdiTest, public ::testing::WithParamInterface<BrushCase> {};

TEST_P(StockBrushTest, FillsWithItsColour) {
  UseDepth(GetParam().bpp);
  HDC dc = MemoryDC(3, 2);
  RECT all{0, 0, 3, 2};
  ASSERT_EQ(FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(GetParam().stock))), 1);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(Shown(dc, x, y), GetParam().shown);
  }
}

// Only the 16-bit row differs from the brush's own colour. It keeps 5, 6 and 5 bits and repeats
// the high bits below: 192 becomes 24 in red and blue, shown as 24 * 8 + 6 = 198, and 48 in green,
// shown as 48 * 4 + 3 = 195.
INSTANTIATE_TEST_SUITE_P(
    Brushes, StockBrushTest,
    ::testing::Values(BrushCase{8, LTGRAY_BRUSH, Rgb(192, 192, 192)}, BrushCase{16, LTGRAY_BRUSH, Rgb(198, 195, 198)},
                      BrushCase{24, LTGRAY_BRUSH, Rgb(192, 192, 192)}, BrushCase{32, LTGRAY_BRUSH, Rgb(192, 192, 192)},
                      BrushCase{32, WHITE_BRUSH, Rgb(255, 255, 255)}, BrushCase{32, GRAY_BRUSH, Rgb(128, 128, 128)},
                      BrushCase{32, DKGRAY_BRUSH, Rgb(64, 64, 64)}, BrushCase{8, BLACK_BRUSH, Rgb(0, 0, 0)},
                      BrushCase{8, WHITE_BRUSH, Rgb(255, 255, 255)}));

TEST_F(GdiTest, FillRectClipsAndTheNullBrushPaintsNothing) {
  HDC dc = MemoryDC(4, 4);
  RECT all{0, 0, 4, 4};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // Clipped to the bitmap this leaves columns 2..3 of row 0. The right and bottom edges are
  // exclusive, so row 1 stays white.
  RECT part{2, -5, 99, 1};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  EXPECT_EQ(FillRect(dc, &part, red), 1);
  EXPECT_EQ(Shown(dc, 1, 0), Rgb(255, 255, 255));
  EXPECT_EQ(Shown(dc, 2, 0), Rgb(255, 0, 0));
  EXPECT_EQ(Shown(dc, 3, 0), Rgb(255, 0, 0));
  EXPECT_EQ(Shown(dc, 2, 1), Rgb(255, 255, 255));
  EXPECT_EQ(FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 1);
  EXPECT_EQ(Shown(dc, 2, 0), Rgb(255, 0, 0));
  // Were the edges swapped into order, the fill would cover columns and rows 1..2. Pixel (2, 2)
  // staying white shows that an inverted rectangle counts as empty.
  RECT inverted{3, 3, 1, 1};
  EXPECT_EQ(FillRect(dc, &inverted, red), 1);
  EXPECT_EQ(Shown(dc, 2, 2), Rgb(255, 255, 255));
  EXPECT_TRUE(DeleteObject(red));
  // The deleted brush makes the fill fail, unlike the null brush, which succeeds without painting.
  EXPECT_EQ(FillRect(dc, &all, red), 0);
}

TEST_F(GdiTest, StretchModeKeepsThePreviousOne) {
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SetStretchBltMode(dc, COLORONCOLOR), BLACKONWHITE);
  EXPECT_EQ(SetStretchBltMode(dc, HALFTONE), COLORONCOLOR);
  // 0 is not a mode. The call fails and leaves HALFTONE set, as the next line shows.
  EXPECT_EQ(SetStretchBltMode(dc, 0), 0);
  EXPECT_EQ(SetStretchBltMode(dc, COLORONCOLOR), HALFTONE);
}

TEST_F(GdiTest, BitBltCopiesClippedToBothSurfaces) {
  for (int bpp : {8, 16, 32}) {
    UseDepth(bpp);
    HDC src = MemoryDC(3, 3);
    HDC dst = MemoryDC(4, 4);
    RECT all{0, 0, 4, 4};
    FillRect(dst, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The rectangle is larger than the 3 x 3 source, so this fill relies on clipping too.
    FillRect(src, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // 3 x 3 from (-1, 1) of the source to (2, 0): source column -1 and row 3
    // do not exist, destination column 4 does not either: what is left is
    // source column 0, rows 1..2, landing in column 3, rows 0..1.
    EXPECT_TRUE(BitBlt(dst, 2, 0, 3, 3, src, -1, 1, SRCCOPY));
    std::vector<std::string> want = {"...#", "...#", "....", "...."};
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        bool white = Shown(dst, x, y) == Rgb(255, 255, 255);
        EXPECT_EQ(white, want[size_t(y)][size_t(x)] == '#') << bpp << " at " << x << "," << y;
      }
    }
    // A raster operation other than SRCCOPY is refused, and so is a null source context.
    EXPECT_FALSE(BitBlt(dst, 0, 0, 1, 1, src, 0, 0, 0x00EE0086));
    EXPECT_FALSE(BitBlt(dst, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
  }
}

TEST_F(GdiTest, BitBltWithinOneSurfaceOverlapping) {
  UseDepth(8);
  HDC dc = MemoryDC(1, 4);
  // Four different colours, one a row, so that each row can be recognised after the move.
  const int colours[] = {BLACK_BRUSH, GRAY_BRUSH, LTGRAY_BRUSH, WHITE_BRUSH};
  for (int y = 0; y < 4; ++y) {
    RECT r{0, y, 1, y + 1};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(colours[y])));
  }
  int64_t before[4];
  // Saved first because the copy overwrites rows 1..3 of the same surface.
  for (int y = 0; y < 4; ++y) before[y] = Raw(dc, 0, y);
  // Source rows 0..2 overlap target rows 1..3. Copying in place from the top down would read rows
  // already overwritten and spread row 0 over the whole column, so rows 2 and 3 are the ones that
  // reveal a wrong order.
  ASSERT_TRUE(BitBlt(dc, 0, 1, 1, 3, dc, 0, 0, SRCCOPY));  // down by one row
  EXPECT_EQ(Raw(dc, 0, 0), before[0]);
  EXPECT_EQ(Raw(dc, 0, 1), before[0]);
  EXPECT_EQ(Raw(dc, 0, 2), before[1]);
  EXPECT_EQ(Raw(dc, 0, 3), before[2]);
}

}  // namespace
}  // namespace gdi_test
