// DIBs onto bitmaps and devices on every display depth: formats, colour
// tables (RGB and palette indices), scan bands, source rectangles, clipping
// and the COLORONCOLOR stretch.
#include "tests/platform/gdi_fixture.h"

namespace gdi_test {
namespace {

// Colours that every depth shows exactly: static colours of the 8-bit
// display, exact in 5-6-5 and in a 5-5-5 DIB.
const std::vector<uint32_t> kExact = {Rgb(0, 0, 0),     Rgb(255, 255, 255), Rgb(255, 0, 0),  Rgb(0, 0, 255),
                                      Rgb(0, 255, 0),   Rgb(255, 255, 0),   Rgb(0, 255, 255), Rgb(255, 0, 255)};

// One combination of display depth, DIB depth and row order. A top-down DIB stores the picture's
// top row first, a bottom-up one its bottom row.
struct FormatCase {
  int bpp;       // display
  int bitCount;  // DIB
  bool topDown;
};

class DibFormatTest : public GdiTest, public ::testing::WithParamInterface<FormatCase> {};

// Sends one small picture through the three DIB calls and expects the same pixels from each, so a
// failure message naming a single call points at that call's own path.
TEST_P(DibFormatTest, EveryPixelArrivesInPlace) {
  const FormatCase& c = GetParam();
  UseDepth(c.bpp);
  // A 1-bit DIB can name just two colours; the other depths use all eight of `kExact`.
  int colours = c.bitCount == 1 ? 2 : 8;
  // Pixel (x, y) of the 4 x 3 picture has colour (x + 2y) mod colours.
  std::vector<std::vector<uint32_t>> rows(3, std::vector<uint32_t>(4));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      // Moving down a row shifts the pattern by two, so swapped or flipped rows show up. Pixel (3,
      // 2) gets 3 + 4 = 7, or 7 mod 2 = 1 in a 1-bit DIB.
      int k = (x + 2 * y) % colours;
      // Up to 8 bits a pixel is an index into the colour table; above that it is the colour itself
      // and the table stays empty.
      rows[size_t(y)][size_t(x)] = c.bitCount <= 8 ? uint32_t(k) : kExact[size_t(k)];
    }
  }
  std::vector<uint32_t> table;
  if (c.bitCount <= 8) table.assign(kExact.begin(), kExact.begin() + colours);
  TestDib dib = MakeDib(c.bitCount, rows, c.topDown, table);

  HDC viaBitmap = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(viaBitmap, 4, 3);
  // The bitmap is filled before it is selected, since Win32 wants the target of `SetDIBits` not to
  // be selected into a device context.
  EXPECT_EQ(SetDIBits(viaBitmap, bmp, 0, 3, dib.bits.data(), dib.Info(), DIB_RGB_COLORS), 3);
  SelectObject(viaBitmap, bmp);
  HDC viaDevice = MemoryDC(4, 3);
  EXPECT_EQ(SetDIBitsToDevice(viaDevice, 0, 0, 4, 3, 0, 0, 0, 3, dib.bits.data(), dib.Info(), DIB_RGB_COLORS), 3);
  HDC viaStretch = MemoryDC(4, 3);
  // Source and destination are both 4 x 3, so the stretch must change nothing. The result counts
  // scan lines, hence 3.
  EXPECT_EQ(StretchDIBits(viaStretch, 0, 0, 4, 3, 0, 0, 4, 3, dib.bits.data(), dib.Info(), DIB_RGB_COLORS, SRCCOPY),
            3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      uint32_t want = kExact[size_t((x + 2 * y) % colours)];
      EXPECT_EQ(Shown(viaBitmap, x, y), want) << "SetDIBits " << x << "," << y;
      EXPECT_EQ(Shown(viaDevice, x, y), want) << "SetDIBitsToDevice " << x << "," << y;
      EXPECT_EQ(Shown(viaStretch, x, y), want) << "StretchDIBits " << x << "," << y;
    }
  }
}

// Four display depths, six DIB depths and two row orders make 48 cases.
std::vector<FormatCase> AllFormats() {
  std::vector<FormatCase> cases;
  for (int bpp : {8, 16, 24, 32}) {
    for (int bits : {1, 4, 8, 16, 24, 32}) {
      for (bool topDown : {false, true}) cases.push_back(FormatCase{bpp, bits, topDown});
    }
  }
  return cases;
}

// GoogleTest needs unique names of letters, digits and underscores, such as
// "display16_dib4_topdown".
INSTANTIATE_TEST_SUITE_P(Formats, DibFormatTest, ::testing::ValuesIn(AllFormats()),
                         [](const ::testing::TestParamInfo<FormatCase>& i) {
                           return "display" + std::to_string(i.param.bpp) + "_dib" + std::to_string(i.param.bitCount) +
                                  (i.param.topDown ? "_topdown" : "_bottomup");
                         });

TEST_F(GdiTest, SixteenBitDisplayKeepsFiveSixFivePrecision) {
  UseDepth(16);
  HDC dc = MemoryDC(2, 1);
  TestDib dib = MakeDib(24, {{Rgb(0x12, 0x34, 0x56), Rgb(0xFF, 0x07, 0x08)}});
  SetDIBitsToDevice(dc, 0, 0, 2, 1, 0, 0, 0, 1, dib.bits.data(), dib.Info(), DIB_RGB_COLORS);
  // The stored pixel drops the low bits: red 0x12 >> 3 = 2, green 0x34 >> 2 = 13, blue 0x56 >> 3 =
  // 10, packed as 0x11AA.
  EXPECT_EQ(Raw(dc, 0, 0), (0x12 >> 3) << 11 | (0x34 >> 2) << 5 | (0x56 >> 3));
  EXPECT_EQ(Shown(dc, 0, 0), Rgb(0x10, 0x34, 0x52));  // 5 and 6 bits widened by repeating their top bits
  // Full red survives as 31 and widens back to 0xFF. Green 0x07 >> 2 = 1 widens to 4, and blue
  // 0x08 >> 3 = 1 widens to 8.
  EXPECT_EQ(Shown(dc, 1, 0), Rgb(0xFF, 0x04, 0x08));
  UseDepth(24);
  // A fresh context is made after the depth changes. The same DIB then keeps its exact colour,
  // which shows that the loss above came from the display and not from the DIB.
  dc = MemoryDC(1, 1);
  SetDIBitsToDevice(dc, 0, 0, 1, 1, 0, 0, 0, 1, dib.bits.data(), dib.Info(), DIB_RGB_COLORS);
  EXPECT_EQ(Shown(dc, 0, 0), Rgb(0x12, 0x34, 0x56));
}

class PalColorsTest : public GdiTest, public ::testing::WithParamInterface<int> {};

// With `DIB_PAL_COLORS` the colour table holds indices into the palette selected in the context. A
// pixel is thus looked up twice: pixel value to table entry, then table entry to palette colour.
TEST_P(PalColorsTest, IndicesGoThroughTheSelectedPalette) {
  UseDepth(GetParam());
  const std::vector<uint32_t> colours = {Rgb(10, 20, 30), Rgb(200, 100, 50), Rgb(0, 255, 128)};
  HPALETTE pal = NewPalette(colours);
  HWND w = MakeWindow(2, 2);
  HDC windowDC = GetDC(w);
  SelectPalette(windowDC, pal, FALSE);
  // Realizing through a window gives the palette its slots in the 8-bit system palette. The raw
  // values checked further down depend on this happening before the drawing.
  RealizePalette(windowDC);
  HDC dc = MemoryDC(5, 1);
  SelectPalette(dc, pal, FALSE);
  // The table names palette entries 2, 0, 1 and 7 (past the palette's end: entry 0).
  TestDib dib = MakeDib(8, {{0, 1, 2, 3, 4}}, false, {2, 0, 1, 7}, true);
  ASSERT_EQ(SetDIBitsToDevice(dc, 0, 0, 5, 1, 0, 0, 0, 1, dib.bits.data(), dib.Info(), DIB_PAL_COLORS), 1);
  uint32_t shown[] = {colours[2], colours[0], colours[1], colours[0]};
  for (int x = 0; x < 4; ++x) {
    uint32_t want = shown[x];
    // Rounds the colour to 5-6-5 and widens it again by repeating the top bits. For (200, 100, 50)
    // the fields are 25, 25 and 6, which come back as (206, 101, 49).
    if (GetParam() == 16) want = Rgb((want >> 19) << 3 | (want >> 21), ((want >> 10) & 63) << 2 | ((want >> 14) & 3),
                                     ((want >> 3) & 31) << 3 | ((want >> 5) & 7));
    EXPECT_EQ(Shown(dc, x, 0), want) << x;
  }
  if (GetParam() == 8) {
    // Pixel value 0 names table entry 2, which is palette entry 2, and that sits in slot 10 + 2.
    EXPECT_EQ(Raw(dc, 0, 0), 12);  // the realized palette holds slots 10, 11, 12
    EXPECT_EQ(Raw(dc, 1, 0), 10);
    EXPECT_EQ(Raw(dc, 2, 0), 11);
  }
  // Pixel value 4 is past the 4-entry table: palette entry 0 as well.
  EXPECT_EQ(Shown(dc, 4, 0), Shown(dc, 1, 0));
}

INSTANTIATE_TEST_SUITE_P(Depths, PalColorsTest, ::testing::Values(8, 16, 24, 32));

// Colour k of a 256-entry grey ramp, as drawn on a 32-bit display.
uint32_t Grey(uint32_t k) { return Rgb(k, k, k); }
// With this table a pixel value k shows as grey k, so the tests can state expected colours as the
// picture's own numbers.
std::vector<uint32_t> GreyRamp() {
  std::vector<uint32_t> t;
  for (uint32_t k = 0; k < 256; ++k) t.push_back(Grey(k));
  return t;
}

TEST_F(GdiTest, SetDIBitsTakesABandOfScanLines) {
  // A bottom-up 1 x 4 picture, rows 0..3 from the top holding 10, 11, 12, 13:
  // scan 0 is the bottom row. Scans 1..2 are rows 2 and 1.
  TestDib dib = MakeDib(8, {{10}, {11}, {12}, {13}}, false, GreyRamp());
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(dc, 1, 4);
  // The pointer handed over is that of the first scan in the band, not of scan 0, so it must be
  // moved on by as many strides as the start scan says.
  const uint8_t* scan1 = dib.bits.data() + dib.stride;
  EXPECT_EQ(SetDIBits(dc, bmp, 1, 2, scan1, dib.Info(), DIB_RGB_COLORS), 2);
  SelectObject(dc, bmp);
  // Rows 0 and 3 lie outside the band and keep the black the new bitmap started with.
  EXPECT_EQ(Shown(dc, 0, 0), Grey(0));
  EXPECT_EQ(Shown(dc, 0, 1), Grey(11));
  EXPECT_EQ(Shown(dc, 0, 2), Grey(12));
  EXPECT_EQ(Shown(dc, 0, 3), Grey(0));
  HDC other = CreateCompatibleDC(nullptr);
  HBITMAP second = CreateCompatibleBitmap(other, 1, 4);
  // Five scans are asked for from scan 3, but the picture has four, so one is copied and the
  // result is 1. Starting at scan 4 leaves nothing, and a null bitmap is refused; both give 0.
  EXPECT_EQ(SetDIBits(other, second, 3, 5, dib.bits.data() + 3 * dib.stride, dib.Info(), DIB_RGB_COLORS), 1);
  EXPECT_EQ(SetDIBits(other, second, 4, 1, dib.bits.data(), dib.Info(), DIB_RGB_COLORS), 0);
  EXPECT_EQ(SetDIBits(other, nullptr, 0, 1, dib.bits.data(), dib.Info(), DIB_RGB_COLORS), 0);
}

TEST_F(GdiTest, SetDIBitsToDeviceSourceRectangleAndBands) {
  // 3 x 3 picture, pixel (x, y) = 10y + x, stored bottom-up and top-down.
  std::vector<std::vector<uint32_t>> rows = {{0, 1, 2}, {10, 11, 12}, {20, 21, 22}};
  for (bool topDown : {false, true}) {
    TestDib dib = MakeDib(8, rows, topDown, GreyRamp());
    HDC dc = MemoryDC(2, 2);
    // Source (1, 0) 2 x 2: for a bottom-up DIB y counts from the bottom row up
    // (picture rows 1..2), for a top-down one from the top (rows 0..1).
    SetDIBitsToDevice(dc, 0, 0, 2, 2, 1, 0, 0, 3, dib.bits.data(), dib.Info(), DIB_RGB_COLORS);
    // The first picture row expected at the top of the destination. Destination (0, 0) is
    // therefore 11 for the bottom-up DIB and 1 for the top-down one.
    int top = topDown ? 0 : 1;
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 2; ++x) EXPECT_EQ(Shown(dc, x, y), Grey(uint32_t(10 * (top + y) + 1 + x))) << topDown;
    }
  }
  // Only the band of scans given is drawn: scan 2 of a bottom-up DIB is the top row.
  TestDib dib = MakeDib(8, rows, false, GreyRamp());
  HDC dc = MemoryDC(3, 3);
  RECT all{0, 0, 3, 3};
  // White is not a value of the picture, so a pixel that no call reached can be told from a drawn
  // one, including the picture's black 0.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // Start scan 2 with one line, and the bits pointer moved to that scan. The full 3 x 3 rectangle
  // is still named, which places the scan at destination row 0; rows 1 and 2 stay white.
  EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 3, 3, 0, 0, 2, 1, dib.bits.data() + 2 * dib.stride, dib.Info(),
                              DIB_RGB_COLORS),
            1);
  EXPECT_EQ(Shown(dc, 2, 0), Grey(2));
  EXPECT_EQ(Shown(dc, 2, 1), Grey(255));
  // Clipped by the destination: drawn at (-1, 2), only its top-right part shows.
  SetDIBitsToDevice(dc, -1, 2, 3, 3, 0, 0, 0, 3, dib.bits.data(), dib.Info(), DIB_RGB_COLORS);
  // Destination column 0 shows picture column 1, and row 2 shows the top picture row, so the
  // values are 1 and 2. The picture ends at column 1, which leaves column 2 white.
  EXPECT_EQ(Shown(dc, 0, 2), Grey(1));
  EXPECT_EQ(Shown(dc, 1, 2), Grey(2));
  EXPECT_EQ(Shown(dc, 2, 2), Grey(255));
}

// Each entry of `picked` is i * source / dest rounded down. For 5 to 3 that is 0, 5 / 3 = 1 and 10
// / 3 = 3. There must be `dest` entries, since the test reads that many.
struct StretchCase {
  int source, dest;
  std::vector<int> picked;  // the source column (or row) of each destination one
};

class StretchTest : public GdiTest, public ::testing::WithParamInterface<StretchCase> {};

// Stretches one line of values as a row and again as a column into the same context, so both
// directions are held to the same `picked` list.
TEST_P(StretchTest, ColumnsAndRowsAreDroppedOrRepeatedWithoutBlending) {
  const StretchCase& c = GetParam();
  std::vector<uint32_t> line;
  // Neighbours differ by 40, so a blend such as 25 from 5 and 45 would match no expected value.
  // The longest source, 6, reaches 205 and stays inside the 256-entry ramp.
  for (int i = 0; i < c.source; ++i) line.push_back(uint32_t(40 * i + 5));
  std::vector<std::vector<uint32_t>> column;
  for (uint32_t v : line) column.push_back({v});
  for (bool topDown : {false, true}) {
    HDC dc = MemoryDC(c.dest, c.dest);
    SetStretchBltMode(dc, COLORONCOLOR);
    TestDib wide = MakeDib(8, {line}, topDown, GreyRamp());
    EXPECT_EQ(StretchDIBits(dc, 0, 0, c.dest, 1, 0, 0, c.source, 1, wide.bits.data(), wide.Info(), DIB_RGB_COLORS,
                            SRCCOPY),
              1);
    TestDib tall = MakeDib(8, column, topDown, GreyRamp());
    // The result counts source scan lines, not destination rows: 6 rows squeezed into 4 still
    // return 6.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 1, c.dest, 0, 0, 1, c.source, tall.bits.data(), tall.Info(), DIB_RGB_COLORS,
                            SRCCOPY),
              c.source);
    for (int i = 0; i < c.dest; ++i) {
      uint32_t want = Grey(line[size_t(c.picked[size_t(i)])]);
      // The column was drawn second and covers pixel (0, 0), so the row's first pixel can no
      // longer be checked by itself.
      if (i > 0) {
        EXPECT_EQ(Shown(dc, i, 0), want) << "column " << i << (topDown ? " top-down" : " bottom-up");
      }
      EXPECT_EQ(Shown(dc, 0, i), want) << "row " << i << (topDown ? " top-down" : " bottom-up");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, StretchTest,
                         ::testing::Values(StretchCase{3, 3, {0, 1, 2}}, StretchCase{4, 2, {0, 2}},
                                           StretchCase{3, 2, {0, 1}}, StretchCase{5, 3, {0, 1, 3}},
                                           StretchCase{2, 3, {0, 0, 1}}, StretchCase{3, 5, {0, 0, 1, 1, 2}},
                                           StretchCase{1, 3, {0, 0, 0}}, StretchCase{6, 4, {0, 1, 3, 4}}));

TEST_F(GdiTest, StretchSourceRectangleAndClipping) {
  std::vector<std::vector<uint32_t>> rows = {{0, 1, 2}, {10, 11, 12}, {20, 21, 22}};
  TestDib dib = MakeDib(8, rows, false, GreyRamp());
  HDC dc = MemoryDC(4, 4);
  RECT all{0, 0, 4, 4};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // Source (1, 0) 2 x 2 of the bottom-up DIB is picture rows 1..2, columns
  // 1..2; doubled to 4 x 4 at (-1, -1): destination (x, y) shows source
  // column (x + 1) / 2 and row (y + 1) / 2 of that rectangle.
  EXPECT_EQ(StretchDIBits(dc, -1, -1, 4, 4, 1, 0, 2, 2, dib.bits.data(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), 2);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      // Destination (0, 0) gives 10 * 1 + 1 = 11, and (2, 2) gives 10 * 2 + 1 + 1 = 22. The 4 x 4
      // target starts at -1 and ends at 2, so column 3 and row 3 stay white.
      uint32_t want = x < 3 && y < 3 ? Grey(uint32_t(10 * (1 + (y + 1) / 2) + 1 + (x + 1) / 2)) : Grey(255);
      EXPECT_EQ(Shown(dc, x, y), want) << x << "," << y;
    }
  }
  // A source rectangle reaching past the picture draws only what exists.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // Source row 2 of a bottom-up DIB is the top picture row. Columns 1 to 4 are asked for but the
  // picture ends at column 2, so two pixels are drawn and the scale stays 1:1 instead of spreading
  // them over four.
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 1, 1, 2, 4, 1, dib.bits.data(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), 1);
  EXPECT_EQ(Shown(dc, 0, 0), Grey(1));
  EXPECT_EQ(Shown(dc, 1, 0), Grey(2));
  EXPECT_EQ(Shown(dc, 2, 0), Grey(255));
}

TEST_F(GdiTest, DibCallsRefuseBadHeadersAndArguments) {
  TestDib good = MakeDib(8, {{1, 2}}, false, GreyRamp());
  HDC dc = MemoryDC(2, 1);
  HBITMAP bmp = CreateCompatibleBitmap(dc, 2, 1);
  // The unmodified DIB must succeed first: it proves that a later refusal comes from the one thing
  // changed, and it puts down the pixels that the last check expects to find unchanged.
  ASSERT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 1, 0, 0, 0, 1, good.bits.data(), good.Info(), DIB_RGB_COLORS), 1);
  struct Mutation {
    const char* what;
    void (*apply)(BITMAPINFOHEADER&);
  };
  // Each row spoils a single header field. `INT32_MIN` is a special case among heights: a negative
  // height means top-down, but this one has no positive counterpart in 32 bits, so plain negation
  // would overflow.
  const Mutation mutations[] = {
      {"short header", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
      {"two planes", [](BITMAPINFOHEADER& h) { h.biPlanes = 2; }},
      {"compressed", [](BITMAPINFOHEADER& h) { h.biCompression = 1; }},
      {"7 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 7; }},
      {"no width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
      {"negative width", [](BITMAPINFOHEADER& h) { h.biWidth = -2; }},
      {"no height", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }},
      {"huge height", [](BITMAPINFOHEADER& h) { h.biHeight = INT32_MIN; }},
  };
  for (const Mutation& m : mutations) {
    // A fresh copy for each mutation keeps the damage from adding up.
    TestDib bad = good;
    m.apply(bad.Header());
    EXPECT_EQ(SetDIBits(dc, bmp, 0, 1, bad.bits.data(), bad.Info(), DIB_RGB_COLORS), 0) << m.what;
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 1, 0, 0, 0, 1, bad.bits.data(), bad.Info(), DIB_RGB_COLORS), 0) << m.what;
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 1, 0, 0, 2, 1, bad.bits.data(), bad.Info(), DIB_RGB_COLORS, SRCCOPY), 0)
        << m.what;
  }
  const void* bits = good.bits.data();
  // From here on the header is good and one argument at a time is wrong: an unknown colour usage,
  // null bits, a raster operation other than `SRCCOPY`, a destination width of zero, a negative
  // source height and a null context.
  EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 1, 0, 0, 0, 1, bits, good.Info(), 5), 0);
  EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 1, 0, 0, 0, 1, nullptr, good.Info(), DIB_RGB_COLORS), 0);
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 1, 0, 0, 2, 1, bits, good.Info(), DIB_RGB_COLORS, 0x00EE0086), 0);
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 0, 1, 0, 0, 2, 1, bits, good.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 1, 0, 0, 2, -1, bits, good.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(StretchDIBits(nullptr, 0, 0, 2, 1, 0, 0, 2, 1, bits, good.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(Shown(dc, 0, 0), Grey(1));  // untouched by every refused call
}

// Pixel value 2 lies past the two-entry table and must show as black. This differs from
// `DIB_PAL_COLORS` in the palette test, where a value past the table falls back to palette entry
// 0.
TEST_F(GdiTest, ShortColourTableLeavesTheRestBlack) {
  TestDib dib = MakeDib(8, {{0, 1, 2}}, false, {Rgb(9, 9, 9), Rgb(255, 255, 255)});
  HDC dc = MemoryDC(3, 1);
  SetDIBitsToDevice(dc, 0, 0, 3, 1, 0, 0, 0, 1, dib.bits.data(), dib.Info(), DIB_RGB_COLORS);
  EXPECT_EQ(Shown(dc, 0, 0), Rgb(9, 9, 9));
  EXPECT_EQ(Shown(dc, 1, 0), Rgb(255, 255, 255));
  EXPECT_EQ(Shown(dc, 2, 0), Rgb(0, 0, 0));
}

}  // namespace
}  // namespace gdi_test
