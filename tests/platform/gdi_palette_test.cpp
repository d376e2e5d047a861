// Logical palettes, their realization into the system palette of the 8-bit
// display, and the palette messages.
#include <random>

#include "tests/platform/gdi_fixture.h"

namespace gdi_test {
namespace {

class PaletteTest : public GdiTest {
 protected:
  void SetUp() override {
    GdiTest::SetUp();
    UseDepth(8);
  }

  // The system index each entry of `palette` draws as: a DIB_PAL_COLORS row
  // naming entries 0 .. n-1 drawn through a context holding the palette.
  static std::vector<int> Slots(HPALETTE palette, int n) {
    HDC dc = MemoryDC(n, 1);
    HPALETTE old = SelectPalette(dc, palette, TRUE);
    std::vector<uint32_t> row, table;
    for (int i = 0; i < n; ++i) {
      row.push_back(uint32_t(i % 256));
      table.push_back(uint32_t(i));
    }
    TestDib dib = MakeDib(8, {row}, false, std::vector<uint32_t>(table.begin(), table.begin() + std::min(n, 256)), true);
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, DWORD(n), 1, 0, 0, 0, 1, dib.bits.data(), dib.Info(), DIB_PAL_COLORS), 1);
    std::vector<int> slots;
    for (int i = 0; i < n; ++i) slots.push_back(int(Raw(dc, i, 0)));
    SelectPalette(dc, old, TRUE);
    DeleteDC(dc);
    return slots;
  }

  // Realizes `palette` in the foreground through a window's own context.
  UINT RealizeForeground(HPALETTE palette) {
    if (window_ == nullptr) window_ = MakeWindow(4, 4);
    HDC dc = GetDC(window_);
    SelectPalette(dc, palette, FALSE);
    UINT n = RealizePalette(dc);
    ReleaseDC(window_, dc);
    return n;
  }
  static UINT RealizeBackground(HPALETTE palette) {
    HDC dc = CreateCompatibleDC(nullptr);
    SelectPalette(dc, palette, FALSE);
    UINT n = RealizePalette(dc);
    DeleteDC(dc);
    return n;
  }
  HWND window_ = nullptr;
};

std::vector<uint32_t> StaticColourList() {
  std::vector<uint32_t> c;
  for (const PALETTEENTRY& e : gdi::kStaticColours) c.push_back(Colour(e));
  return c;
}

TEST_F(PaletteTest, SystemPaletteStartsWithTheTwentyStaticColours) {
  HDC dc = CreateCompatibleDC(nullptr);
  std::vector<PALETTEENTRY> sys = SystemPalette(dc);
  std::vector<uint32_t> statics = StaticColourList();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Colour(sys[size_t(i)]), statics[size_t(i)]) << i;
  for (int i = 10; i < 20; ++i) EXPECT_EQ(Colour(sys[size_t(236 + i)]), statics[size_t(i)]) << i;
  EXPECT_EQ(Colour(sys[7]), Rgb(192, 192, 192));
  // The default palette holds the same 20 colours and draws on the static slots.
  std::vector<PALETTEENTRY> def(20);
  EXPECT_EQ(GetPaletteEntries(static_cast<HPALETTE>(GetDefaultPalette()), 0, 20, def.data()), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Colour(def[size_t(i)]), statics[size_t(i)]);
  std::vector<int> slots = Slots(static_cast<HPALETTE>(GetDefaultPalette()), 20);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(slots[size_t(i)], gdi::StaticSlot(i));
}

TEST_F(PaletteTest, IdentityPaletteMapsOneToOne) {
  std::vector<uint32_t> colours = StaticColourList();
  std::vector<uint32_t> identity(colours.begin(), colours.begin() + 10);
  for (uint32_t i = 10; i < 246; ++i) identity.push_back(Rgb(i, 255 - i, 7));
  identity.insert(identity.end(), colours.begin() + 10, colours.end());
  HPALETTE pal = NewPalette(identity);
  EXPECT_EQ(RealizeForeground(pal), 256u);
  std::vector<int> slots = Slots(pal, 256);
  std::vector<PALETTEENTRY> sys = SystemPalette(CreateCompatibleDC(nullptr));
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(slots[size_t(i)], i);
    EXPECT_EQ(Colour(sys[size_t(i)]), identity[size_t(i)]) << i;
  }
  EXPECT_EQ(RealizeForeground(pal), 0u);  // nothing changes the second time
}

TEST_F(PaletteTest, StaticColoursStayUnlessFreed) {
  // 256 colours, none of them static: 236 slots are free, the other 20
  // entries take the nearest colour among the slots in use.
  std::vector<uint32_t> colours;
  for (uint32_t i = 0; i < 256; ++i) colours.push_back(Rgb(i, i, 3));
  HPALETTE pal = NewPalette(colours);
  EXPECT_EQ(RealizeForeground(pal), 256u);
  HDC dc = CreateCompatibleDC(nullptr);
  std::vector<PALETTEENTRY> sys = SystemPalette(dc);
  std::vector<uint32_t> statics = StaticColourList();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Colour(sys[size_t(gdi::StaticSlot(i))]), statics[size_t(i)]);
  std::vector<int> slots = Slots(pal, 256);
  for (int i = 0; i < 236; ++i) EXPECT_EQ(slots[size_t(i)], 10 + i);
  EXPECT_EQ(slots[236], 245);  // (236, 236, 3): the nearest is (235, 235, 3) in slot 245
  EXPECT_EQ(slots[255], 251);  // (255, 255, 3): the static yellow

  // Freed, the static slots between black and white go to the palette.
  EXPECT_EQ(SetSystemPaletteUse(dc, SYSPAL_NOSTATIC), SYSPAL_STATIC);
  UnrealizeObject(pal);
  EXPECT_EQ(RealizeForeground(pal), 256u);
  sys = SystemPalette(dc);
  EXPECT_EQ(Colour(sys[0]), Rgb(0, 0, 0));
  EXPECT_EQ(Colour(sys[255]), Rgb(255, 255, 255));
  slots = Slots(pal, 256);
  for (int i = 0; i < 254; ++i) EXPECT_EQ(slots[size_t(i)], 1 + i) << i;
  for (int slot = 1; slot < 255; ++slot) EXPECT_EQ(Colour(sys[size_t(slot)]), colours[size_t(slot - 1)]);

  // Back to static use: the static colours return at once.
  EXPECT_EQ(SetSystemPaletteUse(dc, SYSPAL_STATIC), SYSPAL_NOSTATIC);
  sys = SystemPalette(dc);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Colour(sys[size_t(gdi::StaticSlot(i))]), statics[size_t(i)]);
}

TEST_F(PaletteTest, ProgramCubeUnderNoStaticHoldsEveryColourOnce) {
  HWND w = MakeWindow(4, 4);
  HDC dc = GetDC(w);
  HPALETTE cube = NewPalette(CubeColours());
  SelectPalette(dc, cube, FALSE);
  SetSystemPaletteUse(dc, SYSPAL_NOSTATIC);
  UnrealizeObject(cube);
  EXPECT_EQ(RealizePalette(dc), 256u);
  std::vector<PALETTEENTRY> sys = SystemPalette(dc);
  std::vector<uint32_t> want = CubeColours();
  for (int i = 0; i < 256; ++i) EXPECT_EQ(Colour(sys[size_t(i)]), want[size_t(i)]) << i;
  std::vector<int> slots = Slots(cube, 256);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(slots[size_t(i)], i);
}

TEST_F(PaletteTest, EqualColoursShareASlotUnlessNoCollapse) {
  const uint32_t red = Rgb(255, 0, 0), teal = Rgb(10, 20, 30);
  HPALETTE pal = NewPalette({red, teal, teal, teal, red, Rgb(0, 0, 0)},
                            {0, 0, 0, PC_NOCOLLAPSE, PC_NOCOLLAPSE, PC_EXPLICIT});
  RealizeForeground(pal);
  std::vector<int> slots = Slots(pal, 6);
  EXPECT_EQ(slots[0], 249);  // the static red
  EXPECT_EQ(slots[1], 10);
  EXPECT_EQ(slots[2], 10);   // shared
  EXPECT_EQ(slots[3], 11);   // a slot of its own
  EXPECT_EQ(slots[4], 12);   // even though red is a static colour
  EXPECT_EQ(slots[5], 0);    // PC_EXPLICIT: system index 0 (peRed)
}

TEST_F(PaletteTest, RealizeCountsTheEntriesItMapped) {
  const uint32_t c1 = Rgb(1, 2, 3), c2 = Rgb(4, 5, 6), c3 = Rgb(7, 8, 9);
  HPALETTE a = NewPalette({c1, c2});
  HPALETTE b = NewPalette({c3});
  EXPECT_EQ(RealizeForeground(a), 2u);
  EXPECT_EQ(RealizeForeground(a), 0u);
  EXPECT_TRUE(UnrealizeObject(a));
  EXPECT_EQ(RealizeForeground(a), 2u);  // mapped afresh, though to the same slots
  EXPECT_EQ(RealizeForeground(b), 1u);  // takes slot 10 from a
  EXPECT_EQ(Slots(b, 1)[0], 10);
  // a again: entry 0 gets slot 10 back (its colour changed), entry 1 keeps slot 11.
  EXPECT_EQ(RealizeForeground(a), 1u);
  EXPECT_EQ(Slots(a, 2), (std::vector<int>{10, 11}));
}

TEST_F(PaletteTest, BackgroundRealizationUsesOnlyFreeSlots) {
  const uint32_t c1 = Rgb(1, 2, 3), c2 = Rgb(4, 5, 6), c3 = Rgb(7, 8, 9);
  HPALETTE fore = NewPalette({c1, c2});
  HPALETTE back = NewPalette({c2, c3});
  RealizeForeground(fore);
  heard.clear();
  EXPECT_EQ(RealizeBackground(back), 2u);
  EXPECT_EQ(Slots(back, 2), (std::vector<int>{11, 12}));  // shares c2, c3 in a free slot
  EXPECT_EQ(Slots(fore, 2), (std::vector<int>{10, 11}));
  EXPECT_TRUE(heard.empty());  // only a foreground realization tells the windows
}

TEST_F(PaletteTest, ForegroundRealizationThatChangesTheSystemPaletteTellsEveryTopLevelWindow) {
  HWND first = MakeWindow(2, 2);
  HWND second = MakeWindow(2, 2, false);
  window_ = first;
  HPALETTE pal = NewPalette({Rgb(1, 2, 3)});
  heard.clear();
  RealizeForeground(pal);
  ASSERT_EQ(heard.size(), 2u);
  for (const Heard& h : heard) {
    EXPECT_EQ(h.message, WM_PALETTECHANGED);
    EXPECT_EQ(h.wParam, WPARAM(reinterpret_cast<uintptr_t>(first)));
  }
  EXPECT_EQ(heard[0].hwnd, first);
  EXPECT_EQ(heard[1].hwnd, second);

  heard.clear();
  RealizeForeground(pal);  // no change
  HPALETTE statics = NewPalette({Rgb(255, 0, 0)});
  EXPECT_EQ(RealizeForeground(statics), 1u);  // mapped onto a static slot: the system palette stays
  EXPECT_TRUE(heard.empty());
}

TEST_F(PaletteTest, WindowAnsweringPaletteChangedRealizesInTheBackground) {
  HWND first = MakeWindow(2, 2);
  HWND second = MakeWindow(2, 2, false);
  window_ = first;
  HPALETTE mine = NewPalette({Rgb(1, 2, 3), Rgb(4, 5, 6)});
  HPALETTE theirs = NewPalette({Rgb(7, 8, 9)});
  // The second window answers as the program does: its palette in the
  // foreground, realized, selected out again.
  UINT answered = 0;
  onPalette = [&](HWND hwnd, UINT message, WPARAM wParam) -> LRESULT {
    if (message != WM_PALETTECHANGED || hwnd != second || wParam == WPARAM(reinterpret_cast<uintptr_t>(second))) return 0;
    HDC dc = GetDC(second);
    HPALETTE old = SelectPalette(dc, theirs, FALSE);
    answered = RealizePalette(dc);
    SelectPalette(dc, old, FALSE);
    ReleaseDC(second, dc);
    return LRESULT(answered);
  };
  RealizeForeground(mine);
  EXPECT_EQ(answered, 1u);
  EXPECT_EQ(Slots(mine, 2), (std::vector<int>{10, 11}));  // not taken back by the answer
  EXPECT_EQ(Slots(theirs, 1), (std::vector<int>{12}));
  EXPECT_EQ(heard.size(), 2u);  // the answer itself sent nothing
}

TEST_F(PaletteTest, QueryNewPaletteOnActivationOnly) {
  HWND w = MakeWindow(2, 2);
  heard.clear();
  ShowWindow(w, SW_SHOW);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].message, WM_QUERYNEWPALETTE);
  EXPECT_EQ(heard[0].hwnd, w);
  ShowWindow(w, SW_SHOW);  // already active
  EXPECT_EQ(heard.size(), 1u);
  ShowWindow(w, SW_MINIMIZE);
  ShowWindow(w, SW_RESTORE);
  EXPECT_EQ(heard.size(), 2u);

  UseDepth(32);
  heard.clear();
  HWND other = MakeWindow(2, 2);
  ShowWindow(other, SW_SHOW);
  EXPECT_TRUE(heard.empty());  // not a palette display
}

TEST_F(PaletteTest, RgbPixelsTakeTheNearestColourOfThePalette) {
  HPALETTE cube = NewPalette(CubeColours());
  HDC dc = MemoryDC(3, 1);
  SetSystemPaletteUse(dc, SYSPAL_NOSTATIC);
  RealizeForeground(cube);
  SelectPalette(dc, cube, FALSE);
  // (100, 100, 100) -> (109, 109, 85), code 3*32 + 3*4 + 1; (255, 0, 0) exact; (18, 0, 0): tie of 0 and 36 -> 0.
  TestDib dib = MakeDib(24, {{Rgb(100, 100, 100), Rgb(255, 0, 0), Rgb(18, 0, 0)}});
  ASSERT_EQ(SetDIBitsToDevice(dc, 0, 0, 3, 1, 0, 0, 0, 1, dib.bits.data(), dib.Info(), DIB_RGB_COLORS), 1);
  EXPECT_EQ(Raw(dc, 0, 0), 109);
  EXPECT_EQ(Raw(dc, 1, 0), 0xE0);
  EXPECT_EQ(Raw(dc, 2, 0), 0);
  EXPECT_EQ(Shown(dc, 0, 0), Rgb(109, 109, 85));
}

TEST(NearestColourTest, AgreesWithAFullSearch) {
  std::mt19937 random(7);
  // One entry, the static colours' count, a full palette, one past 256
  // entries (kept as lists), and few distinct levels, where equal colours
  // and ties abound.
  for (int round = 0; round < 5; ++round) {
    std::vector<PALETTEENTRY> entries;
    const int sizes[] = {1, 20, 256, 300, 256};
    int n = sizes[round];
    for (int i = 0; i < n; ++i) {
      auto level = [&]() { return BYTE(round == 4 ? (random() % 4) * 85 : random() % 256); };
      entries.push_back(PALETTEENTRY{level(), level(), level(), 0});
    }
    gdi::NearestColour nearest;
    nearest.Reset(entries.data(), n);
    for (int k = 0; k < 20000; ++k) {
      uint8_t r = uint8_t(random()), g = uint8_t(random()), b = uint8_t(random());
      long best = -1;
      int want = 0;
      for (int i = 0; i < n; ++i) {
        long dr = entries[size_t(i)].peRed - r, dg = entries[size_t(i)].peGreen - g, db = entries[size_t(i)].peBlue - b;
        long d = dr * dr + dg * dg + db * db;
        if (best < 0 || d < best) best = d, want = i;
      }
      ASSERT_EQ(nearest.Find(r, g, b), want) << int(r) << "," << int(g) << "," << int(b) << " round " << round;
    }
  }
}

TEST_F(PaletteTest, PaletteCallsOnBadInput) {
  TestPalette lp = MakeLogPalette({Rgb(1, 2, 3)});
  reinterpret_cast<LOGPALETTE*>(lp.block.data())->palVersion = 0x200;
  EXPECT_EQ(CreatePalette(lp.Get()), nullptr);
  EXPECT_EQ(NewPalette({}), nullptr);
  EXPECT_EQ(CreatePalette(nullptr), nullptr);
  faults::FailNth(faults::Kind::CreatePalette, 2);
  EXPECT_NE(NewPalette({Rgb(1, 2, 3)}), nullptr);
  EXPECT_EQ(NewPalette({Rgb(1, 2, 3)}), nullptr);
  EXPECT_NE(NewPalette({Rgb(1, 2, 3)}), nullptr);

  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectPalette(dc, nullptr, FALSE), nullptr);
  EXPECT_EQ(SelectPalette(nullptr, static_cast<HPALETTE>(GetDefaultPalette()), FALSE), nullptr);
  EXPECT_EQ(RealizePalette(nullptr), 0u);
  EXPECT_FALSE(UnrealizeObject(CreateCompatibleBitmap(dc, 1, 1)));
  EXPECT_TRUE(UnrealizeObject(GetStockObject(WHITE_BRUSH)));
}

TEST_F(PaletteTest, GetPaletteEntriesCountsAndClips) {
  HPALETTE pal = NewPalette({Rgb(1, 1, 1), Rgb(2, 2, 2), Rgb(3, 3, 3)}, {0, PC_NOCOLLAPSE, 0});
  EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 3u);
  PALETTEENTRY out[4] = {};
  EXPECT_EQ(GetPaletteEntries(pal, 1, 4, out), 2u);
  EXPECT_EQ(Colour(out[0]), Rgb(2, 2, 2));
  EXPECT_EQ(out[0].peFlags, PC_NOCOLLAPSE);
  EXPECT_EQ(Colour(out[1]), Rgb(3, 3, 3));
  EXPECT_EQ(GetPaletteEntries(pal, 3, 1, out), 0u);
  EXPECT_EQ(GetPaletteEntries(nullptr, 0, 1, out), 0u);
}

TEST_F(PaletteTest, DeletingASelectedPaletteLeavesTheDefaultPalette) {
  HPALETTE pal = NewPalette({Rgb(1, 2, 3)});
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectPalette(dc, pal, FALSE), GetDefaultPalette());
  EXPECT_TRUE(DeleteObject(pal));
  EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 0u);
  HPALETTE other = NewPalette({Rgb(4, 5, 6)});
  EXPECT_EQ(SelectPalette(dc, other, FALSE), GetDefaultPalette());
  EXPECT_TRUE(DeleteObject(GetDefaultPalette()));  // stock: stays
  EXPECT_EQ(GetPaletteEntries(static_cast<HPALETTE>(GetDefaultPalette()), 0, 0, nullptr), 20u);
}

}  // namespace
}  // namespace gdi_test
