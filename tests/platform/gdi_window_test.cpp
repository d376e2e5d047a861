// Window contexts and framebuffers: own and common contexts, copies between
// memory and windows, resizing, destruction, recolouring by the system
// palette, faults, and snapshots.
#include <png.h>

#include <cstdio>

#include "tests/common/testenv.h"
#include "tests/platform/gdi_fixture.h"

namespace gdi_test {
namespace {

// Paints through window contexts and checks what the framebuffer behind the window then shows.
// Tests draw with GDI calls on a context from GetDC, and Read copies the resulting pixels into a
// View for comparison by position. Where it matters whether a window changed at all, the pixel
// version is taken before the step and compared afterwards. The snapshot tests paint a small known
// picture, write it to a scratch file and compare the decoded bytes with one expected list.
// Failure cases cover stale handles, contexts that outlive their window, injected faults and
// refused file names.
struct View {
  int width = -1, height = -1;
  std::vector<uint8_t> rgb;
  // Pixels are packed three bytes each, top row first and without row padding: in a 3 wide view
  // (2, 1) starts at byte (1 * 3 + 2) * 3 = 15. There is no range check, so assert the size before
  // asking for a pixel.
  uint32_t At(int x, int y) const {
    const uint8_t* p = rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
    return Rgb(p[0], p[1], p[2]);
  }
};
// A failed read is recorded but does not stop the test. The starting size of -1 keeps an unfilled
// view apart from the real 0 x 0 of a minimised window.
View Read(HWND w) {
  View v;
  EXPECT_TRUE(internal::ReadWindowPixels(w, &v.width, &v.height, &v.rgb));
  return v;
}

TEST_F(GdiTest, OwnContextIsKeptAndCommonContextsAreFresh) {
  HWND own = MakeWindow(4, 4, true);
  HDC a = GetDC(own);
  HPALETTE pal = NewPalette({Rgb(1, 2, 3)});
  // The palette serves as a mark on the context. SelectPalette returns the one selected before, so
  // selecting the default palette later reveals whether the mark survived the release.
  SelectPalette(a, pal, FALSE);
  EXPECT_EQ(ReleaseDC(own, a), 1);
  HDC b = GetDC(own);
  EXPECT_EQ(a, b);
  EXPECT_EQ(SelectPalette(b, static_cast<HPALETTE>(GetDefaultPalette()), FALSE), pal);  // kept across GetDC

  HWND common = MakeWindow(4, 4, false);
  HDC c = GetDC(common);
  HDC d = GetDC(common);
  // Two common contexts held at the same time must be distinct, even for one window.
  EXPECT_NE(c, d);
  EXPECT_EQ(ReleaseDC(own, c), 0);  // not that window's
  EXPECT_EQ(ReleaseDC(common, c), 1);
  EXPECT_EQ(ReleaseDC(common, c), 0);  // already given back
  EXPECT_EQ(SelectObject(d, CreateCompatibleBitmap(d, 1, 1)), nullptr);  // a window holds no bitmap
  EXPECT_EQ(GetDC(reinterpret_cast<HWND>(uintptr_t(0xDEAD))), nullptr);
}

TEST_F(GdiTest, FrameBufferStartsWithTheClassBrushOnEveryDepth) {
  // At 16 bits the grey is rounded to 5, 6 and 5 bits and widened again: 192 becomes 24 in five
  // bits and reads back as 198, and 48 in six bits and reads back as 195.
  const std::pair<int, uint32_t> cases[] = {
      {8, Rgb(192, 192, 192)}, {16, Rgb(198, 195, 198)}, {24, Rgb(192, 192, 192)}, {32, Rgb(192, 192, 192)}};
  for (auto [bpp, grey] : cases) {
    UseDepth(bpp);
    HWND w = MakeWindow(3, 2);
    View v = Read(w);
    ASSERT_EQ(v.width, 3);
    ASSERT_EQ(v.height, 2);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) EXPECT_EQ(v.At(x, y), grey) << bpp;
    }
  }
}

TEST_F(GdiTest, BitBltBetweenMemoryAndWindowClipsToBoth) {
  for (int bpp : {8, 32}) {
    UseDepth(bpp);
    HWND w = MakeWindow(4, 3);
    HDC win = GetDC(w);
    HDC mem = MemoryDC(3, 3);
    RECT all{0, 0, 3, 3};
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The white corner would land on window pixel (4, 3), just outside the 4 x 3 window. White
    // showing up in the window would therefore mean the source was shifted instead of clipped.
    RECT corner{2, 2, 3, 3};
    FillRect(mem, &corner, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    uint64_t before = internal::WindowPixelsVersion(w);
    // 3 x 3 to (2, 1): only columns 2..3 and rows 1..2 of the window exist.
    ASSERT_TRUE(BitBlt(win, 2, 1, 3, 3, mem, 0, 0, SRCCOPY));
    EXPECT_GT(internal::WindowPixelsVersion(w), before);
    View v = Read(w);
    // A g is the untouched class brush grey and a b is black copied from memory.
    const char* want[] = {"gggg", "ggbb", "ggbb"};
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x) {
        uint32_t c = want[y][x] == 'g' ? Rgb(192, 192, 192) : Rgb(0, 0, 0);
        EXPECT_EQ(v.At(x, y), c) << bpp << " at " << x << "," << y;
      }
    }
    // And back: window row 1 from column 2 into memory row 0; window column 4
    // does not exist, so memory column 2 keeps its white.
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ASSERT_TRUE(BitBlt(mem, 0, 0, 3, 1, win, 2, 1, SRCCOPY));
    EXPECT_EQ(Shown(mem, 0, 0), Rgb(0, 0, 0));
    EXPECT_EQ(Shown(mem, 1, 0), Rgb(0, 0, 0));
    EXPECT_EQ(Shown(mem, 2, 0), Rgb(255, 255, 255));  // would come from window column 4
    // Nothing drawn, nothing changed.
    before = internal::WindowPixelsVersion(w);
    // The target lies wholly outside the window. The return value is left open; what counts is
    // that the version stays put.
    BitBlt(win, 10, 10, 2, 2, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(internal::WindowPixelsVersion(w), before);
  }
}

TEST_F(GdiTest, ResizeKeepsWhatFitsAndMinimisingEmptiesTheFrameBuffer) {
  HWND w = MakeWindow(2, 2);
  HDC dc = GetDC(w);
  RECT all{0, 0, 2, 2};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // Going from 2 x 2 to 3 x 1 keeps columns 0 and 1 of the top row, drops the second row and fills
  // the new column 2 with the class brush.
  SetWindowPos(w, nullptr, 0, 0, 3, 1, SWP_NOMOVE | SWP_NOZORDER);
  View v = Read(w);
  ASSERT_EQ(v.width, 3);
  ASSERT_EQ(v.height, 1);
  EXPECT_EQ(v.At(1, 0), Rgb(0, 0, 0));
  EXPECT_EQ(v.At(2, 0), Rgb(192, 192, 192));
  ShowWindow(w, SW_MINIMIZE);
  v = Read(w);
  EXPECT_EQ(v.width, 0);
  EXPECT_EQ(v.height, 0);
  EXPECT_EQ(FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);  // draws nowhere
  ShowWindow(w, SW_RESTORE);
  v = Read(w);
  ASSERT_EQ(v.width, 3);
  // The size comes back on restoring but the old pixels do not: column 0 was black before
  // minimising and now shows the class brush.
  EXPECT_EQ(v.At(0, 0), Rgb(192, 192, 192));
}

TEST_F(GdiTest, ContextOfADestroyedWindowDrawsNowhere) {
  HWND w = MakeWindow(2, 2, false);
  HDC dc = GetDC(w);
  HWND own = MakeWindow(2, 2, true);
  HDC ownDC = GetDC(own);
  DestroyWindow(w);
  DestroyWindow(own);
  RECT all{0, 0, 2, 2};
  // A common context outlives its window. Drawing on it still reports success, and it can still be
  // given back below using the dead window's handle.
  EXPECT_EQ(FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
  int width, height;
  std::vector<uint8_t> rgb;
  EXPECT_FALSE(internal::ReadWindowPixels(w, &width, &height, &rgb));
  EXPECT_EQ(ReleaseDC(w, dc), 1);
  EXPECT_EQ(FillRect(ownDC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);  // gone with its window
}

TEST_F(GdiTest, SystemPaletteChangeRecoloursWhatIsOnScreen) {
  UseDepth(8);
  HWND w = MakeWindow(2, 1);
  HDC dc = GetDC(w);
  HPALETTE first = NewPalette({Rgb(1, 2, 3)});
  SelectPalette(dc, first, FALSE);
  RealizePalette(dc);
  // With DIB_PAL_COLORS the colour table holds indices into the context's logical palette, so
  // pixel value 0 leads through table entry 0 to palette entry 0, which is Rgb(1, 2, 3).
  TestDib dib = MakeDib(8, {{0, 0}}, false, {0}, true);
  SetDIBitsToDevice(dc, 0, 0, 2, 1, 0, 0, 0, 1, dib.bits.data(), dib.Info(), DIB_PAL_COLORS);
  EXPECT_EQ(Read(w).At(0, 0), Rgb(1, 2, 3));
  uint64_t before = internal::WindowPixelsVersion(w);
  HPALETTE second = NewPalette({Rgb(7, 8, 9)});
  SelectPalette(dc, second, FALSE);
  RealizePalette(dc);  // takes slot 10 in the foreground
  // Nothing was drawn since the last read. The stored pixel still names the same slot, and the
  // slot's colour changed under it, which must also raise the version.
  EXPECT_EQ(Read(w).At(0, 0), Rgb(7, 8, 9));
  EXPECT_GT(internal::WindowPixelsVersion(w), before);
}

TEST_F(GdiTest, InjectedFaultsFailContextsAndBitmaps) {
  HWND w = MakeWindow(2, 2);
  // The count starts when the plan is set, so 1 hits the very next call. The plan is then spent
  // and the following GetDC works.
  faults::FailNth(faults::Kind::CreateDC, 1);
  EXPECT_EQ(GetDC(w), nullptr);
  EXPECT_NE(GetDC(w), nullptr);
  // Memory contexts count under the same kind as window contexts; here the first passes, the
  // second fails and the third works again.
  faults::FailNth(faults::Kind::CreateDC, 2);
  EXPECT_NE(CreateCompatibleDC(nullptr), nullptr);
  EXPECT_EQ(CreateCompatibleDC(nullptr), nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  faults::FailNth(faults::Kind::CreateBitmap, 1);
  EXPECT_EQ(CreateCompatibleBitmap(dc, 2, 2), nullptr);
  EXPECT_NE(CreateCompatibleBitmap(dc, 2, 2), nullptr);
}

// --- Snapshots -------------------------------------------------------------------------------------

std::vector<uint8_t> ReadPng(const std::string& path, int* width, int* height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // After the header is read, format describes the file itself, so this check must come before the
  // field is overwritten with the wanted output format.
  EXPECT_EQ(image.format, PNG_FORMAT_RGB);  // written as 8-bit RGB, no alpha
  image.format = PNG_FORMAT_RGB;
  *width = int(image.width);
  *height = int(image.height);
  // The size macro depends on the format set above: 3 x 2 pixels of three bytes give 18.
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  return rgb;
}

// The parameter is the screen depth. One expected list serves both depths because these colours
// read back exactly at 8 and at 32 bits; at 16 bits the grey would differ.
class SnapshotTest : public GdiTest, public ::testing::WithParamInterface<int> {
 protected:
  // A 3 x 2 window: top row black, red, white (the rest light grey).
  HWND Paint() {
    HWND w = MakeWindow(3, 2);
    HDC dc = GetDC(w);
    TestDib dib = MakeDib(24, {{Rgb(0, 0, 0), Rgb(255, 0, 0), Rgb(255, 255, 255)}});
    SetDIBitsToDevice(dc, 0, 0, 3, 1, 0, 0, 0, 1, dib.bits.data(), dib.Info(), DIB_RGB_COLORS);
    return w;
  }
  const std::vector<uint8_t> expected_ = {0, 0, 0, 255, 0, 0, 255, 255, 255, 192, 192, 192, 192, 192, 192, 192, 192, 192};
};

TEST_P(SnapshotTest, PpmHoldsWhatIsShown) {
  UseDepth(GetParam());
  HWND w = Paint();
  // The upper-case extension shows that the picture format is chosen without regard to case.
  std::string path = lantern_test::MakeScratchDir("snap") + "/shot.PPM";
  ASSERT_TRUE(internal::WriteWindowSnapshot(w, path));
  std::string bytes = lantern_test::ReadFile(path);
  std::string header = "P6\n3 2\n255\n";
  // This has to stop the test on a mismatch, since the iterator below steps past the header. The
  // header takes 11 bytes and the pixels 18, so 29 are expected.
  ASSERT_EQ(bytes.size(), header.size() + expected_.size());
  EXPECT_EQ(bytes.substr(0, header.size()), header);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + long(header.size()), bytes.end()), expected_);
}

TEST_P(SnapshotTest, PngHoldsWhatIsShown) {
  UseDepth(GetParam());
  HWND w = Paint();
  std::string path = lantern_test::MakeScratchDir("snap") + "/shot.png";
  ASSERT_TRUE(internal::WriteWindowSnapshot(w, path));
  int width = 0, height = 0;
  EXPECT_EQ(ReadPng(path, &width, &height), expected_);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
}

INSTANTIATE_TEST_SUITE_P(Depths, SnapshotTest, ::testing::Values(8, 32));

TEST_F(GdiTest, SnapshotRefusals) {
  HWND w = MakeWindow(2, 2);
  std::string dir = lantern_test::MakeScratchDir("snap");
  // The extension picks the format, so an unknown one and a missing one are both refused.
  EXPECT_FALSE(internal::WriteWindowSnapshot(w, dir + "/shot.bmp"));
  EXPECT_FALSE(internal::WriteWindowSnapshot(w, dir + "/shot"));
  EXPECT_FALSE(internal::WriteWindowSnapshot(w, dir + "/missing/shot.png"));
  EXPECT_FALSE(internal::WriteWindowSnapshot(reinterpret_cast<HWND>(uintptr_t(0xDEAD)), dir + "/x.png"));
  ShowWindow(w, SW_MINIMIZE);
  EXPECT_FALSE(internal::WriteWindowSnapshot(w, dir + "/empty.png"));  // PNG has no empty pictures
  // A refused snapshot must not leave a file behind, not even an empty one.
  FILE* left = std::fopen((dir + "/empty.png").c_str(), "rb");
  EXPECT_EQ(left, nullptr);
  if (left != nullptr) std::fclose(left);
  // A PPM header can state 0 0, so the same minimised window gives a file with a header and no
  // pixels.
  ASSERT_TRUE(internal::WriteWindowSnapshot(w, dir + "/empty.ppm"));
  EXPECT_EQ(lantern_test::ReadFile(dir + "/empty.ppm"), "P6\n0 0\n255\n");
}

}  // namespace
}  // namespace gdi_test
