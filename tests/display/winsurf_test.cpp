// The window surface: the order of the first palette, its entries and
// flags, the nearest-entry search, and the failures of its creation.
#include "tests/display/harness.h"

namespace display_test {
namespace {

using namespace win;

// Checks the palette from its table to the screen. PaletteOrder lists the colour codes in palette
// order, and CreateWindowSurface turns them into the palette kept in windowSurface, setting
// paletteActive when it succeeds. FindNearestEntry then searches such a palette. The parameterised
// tests run at 8 and 32 bits after StartDisplay, while the last test builds its own window and
// record on an 8-bit display. Tests that change the two globals put them back in order before they
// end.
TEST(PaletteOrder, FixedEndsAndEveryOtherCodeInAscendingOrder) {
  const uint8_t first[10] = {0x00, 0xA0, 0x14, 0xB4, 0x02, 0xA2, 0x16, 0xB6, 0xBA, 0x97};
  const uint8_t last[10] = {0xFE, 0x92, 0x6D, 0xE0, 0x1C, 0xFC, 0x03, 0xE3, 0x1F, 0xFF};
  bool seen[256] = {};
  for (int i = 0; i < 256; ++i) {
    // 256 codes without a repeat must include every value from 0 to 255.
    EXPECT_FALSE(seen[PaletteOrder[i]]) << "code " << int(PaletteOrder[i]) << " twice";
    seen[PaletteOrder[i]] = true;
  }
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(PaletteOrder[i], first[i]) << i;
    EXPECT_EQ(PaletteOrder[246 + i], last[i]) << 246 + i;
  }
  EXPECT_EQ(PaletteOrder[10], 0x01);
  // 0x02 and 0x03 are already among the fixed ends, so 0x04 follows 0x01 here.
  EXPECT_EQ(PaletteOrder[11], 0x04);
  EXPECT_EQ(PaletteOrder[245], 0xFD);
  // Starts at 11 so that only entries 10 to 245 are compared; the fixed ends are not sorted.
  for (int i = 11; i < 246; ++i) EXPECT_LT(PaletteOrder[i - 1], PaletteOrder[i]) << i;
}

class WindowSurfaceTest : public DisplayFixture, public ::testing::WithParamInterface<int> {};

INSTANTIATE_TEST_SUITE_P(Depths, WindowSurfaceTest, ::testing::Values(8, 32),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "bpp"; });

TEST_P(WindowSurfaceTest, FirstPaletteEntriesAndFlags) {
  StartDisplay(GetParam());
  // Expected at 32 bits as well: the palette is made whatever the depth.
  ASSERT_EQ(paletteActive, 1);
  ASSERT_NE(windowSurface->windowPalette, nullptr);
  PALETTEENTRY entries[256];
  ASSERT_EQ(GetPaletteEntries(windowSurface->windowPalette, 0, 256, entries), 256u);
  auto rgb = [&](int i) { return Rgb{entries[i].peRed, entries[i].peGreen, entries[i].peBlue}; };
  EXPECT_EQ(rgb(0), (Rgb{0, 0, 0}));
  // Code 0xA0 is 101 000 00 in bits of red, green and blue. Red is 5 of 7, and 5 * 255 / 7 gives
  // 182 with the remainder dropped.
  EXPECT_EQ(rgb(1), (Rgb{182, 0, 0}));
  EXPECT_EQ(rgb(9), (Rgb{145, 182, 255}));
  EXPECT_EQ(rgb(10), (Rgb{0, 0, 85}));
  EXPECT_EQ(rgb(255), (Rgb{255, 255, 255}));
  for (int i = 0; i < 256; ++i) {
    // PC_NOCOLLAPSE asks for a system palette slot of its own instead of a match with a colour
    // already there.
    EXPECT_EQ(entries[i].peFlags, (i >= 181 && i <= 244) ? PC_NOCOLLAPSE : 0) << i;
    EXPECT_EQ(rgb(i), Cube(PaletteOrder[i])) << i;
  }
  // Each cube colour is found at distance 0.
  for (int code = 0; code < 256; ++code) {
    Rgb c = Cube(code);
    int index = FindNearestEntry(windowSurface->windowPalette, 256, c.r, c.g, c.b, 0);
    // A failed search gives -1, which would index before the start of entries.
    ASSERT_GE(index, 0);
    EXPECT_EQ(rgb(index), c) << "code " << code;
  }
}

TEST_P(WindowSurfaceTest, NearestEntryTiesGoToTheLowestIndexFromTheFirstAskedFor) {
  StartDisplay(GetParam());
  struct {
    // LOGPALETTE ends with room for a single entry, so the three that follow make up the four.
    LOGPALETTE header;
    PALETTEENTRY more[3];
  } logical = {};
  logical.header.palVersion = 0x300;
  logical.header.palNumEntries = 4;
  PALETTEENTRY* e = logical.header.palPalEntry;
  e[0] = {10, 10, 10, 0};
  e[1] = {20, 20, 20, 0};
  e[2] = {10, 10, 10, 0};
  e[3] = {200, 0, 0, 0};
  HPALETTE palette = CreatePalette(&logical.header);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(FindNearestEntry(palette, 4, 15, 15, 15, 0), 0) << "a tie between 0 and 1";
  // Starting at 1 skips the equal colour at 0, and entry 2 at distance 0 beats entry 1.
  EXPECT_EQ(FindNearestEntry(palette, 4, 10, 10, 10, 1), 2);
  EXPECT_EQ(FindNearestEntry(palette, 4, 255, 0, 0, 0), 3);
  EXPECT_EQ(FindNearestEntry(palette, 256, 255, 0, 0, 0), 3) << "only the entries the palette has";
  CvFailAllocation(1);
  EXPECT_EQ(FindNearestEntry(palette, 4, 255, 0, 0, 0), -1) << "no block to read the entries into";
  DeleteObject(palette);
}

TEST_P(WindowSurfaceTest, EveryFailedStepLeavesThePaletteInactive) {
  StartDisplay(GetParam());
  // StartDisplay has already made a surface, which must go before creation can be tried from the
  // beginning.
  ReleaseWindowSurface(window_);
  EXPECT_EQ(windowSurface->windowPalette, nullptr);
  for (auto kind : {faults::Kind::GlobalMemory, faults::Kind::CreatePalette, faults::Kind::CreateDC}) {
    // Cleared by hand, so that a 0 after the call shows the failed attempt did not set it.
    paletteActive = 0;
    faults::FailNth(kind, 1);
    EXPECT_EQ(CreateWindowSurface(window_), -1) << int(kind);
    faults::ClearAll();
    EXPECT_EQ(paletteActive, 0) << int(kind);
    ReleaseWindowSurface(window_);
  }
  WindowSurface* surface = windowSurface;
  windowSurface = nullptr;
  EXPECT_EQ(CreateWindowSurface(window_), -1) << "no surface record";
  windowSurface = surface;
  // Creation works again once the faults are gone and the record is back, so the failures leave
  // nothing that blocks it.
  EXPECT_EQ(CreateWindowSurface(window_), 0);
  EXPECT_EQ(paletteActive, 1);
}

TEST(WindowSurfaceOnAPaletteDisplay, TheFirstPaletteFreesTheStaticColours) {
  // Set before ResetLayer, so that the layer starts afresh with the 8-bit display.
  setenv("LANTERN_DISPLAY_BPP", "8", 1);
  win::testing::ResetLayer();
  WindowSurface surface = {};
  windowSurface = &surface;
  paletteActive = 0;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "SurfaceTestClass";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND window = CreateWindowExA(0, "SurfaceTestClass", "Lantern", WS_CAPTION, 0, 0, 200, 100, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_EQ(CreateWindowSurface(window), 0);
  // All 256 colours of the cube are in the system palette.
  HDC dc = GetDC(window);
  PALETTEENTRY system[256];
  ASSERT_EQ(GetSystemPaletteEntries(dc, 0, 256, system), 256u);
  ReleaseDC(window, dc);
  bool found[256] = {};
  for (const PALETTEENTRY& s : system) {
    // Only presence counts, not position. With 256 different colours in 256 slots, no slot is left
    // for a static colour outside the cube.
    for (int code = 0; code < 256; ++code) {
      if (Cube(code) == Rgb{s.peRed, s.peGreen, s.peBlue}) found[code] = true;
    }
  }
  for (int code = 0; code < 256; ++code) EXPECT_TRUE(found[code]) << "code " << code;
  ReleaseWindowSurface(window);
  EXPECT_EQ(surface.windowPalette, nullptr);
  DestroyWindow(window);
  // The record is a local of this test, so the global must not keep pointing to it.
  windowSurface = nullptr;
  paletteActive = 0;
  win::testing::ResetLayer();
}

}  // namespace
}  // namespace display_test
