// The display tests' fixture and helpers: pictures made by the tests, what
// the window should show, and a fixture around the main-like window.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "tests/display/mainlike.h"

namespace display_test {

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

// --- Pictures made by the tests ---------------------------------------------------

// Reads outside a picture made by the tests; every test expects none.
inline long& OutsideReads() {
  static long count = 0;
  return count;
}

// A picture that owns its pixels: 4-byte RGB pixels in rgbBuffer (direct
// colour), or palette indices in `pixels` with a palette (indexed). Reads go
// through readPixel as every consumer's do.
struct TestPicture {
  Picture picture{};
  std::vector<uint8_t> rgb;      // width x height x 4
  std::vector<uint8_t> indices;  // width x height
  std::vector<PaletteEntry> palette;

  static bool Outside(const Picture* p, int x, int y) {
    if (x >= 0 && y >= 0 && x < p->width && y < p->height) return false;
    ++OutsideReads();
    return true;
  }
  static int ReadRgb(PixelRGB* out, Picture* p, int x, int y) {
    if (Outside(p, x, y)) return 0;
    const uint8_t* px = &p->rgbBuffer[(size_t(y) * p->width + x) * 4];
    out->red = px[0];
    out->green = px[1];
    out->blue = px[2];
    out->spare = px[3];
    return 1;
  }
  static int ReadIndexed(PixelRGB* out, Picture* p, int x, int y) {
    if (Outside(p, x, y)) return 0;
    int index = p->pixels[size_t(y) * p->width + x];
    PaletteEntry entry = index < p->paletteCount ? p->palette[index] : PaletteEntry{0, 0, 0, 0};
    out->red = entry.red;
    out->green = entry.green;
    out->blue = entry.blue;
    out->spare = 0;
    return index;
  }

  Rgb At(int x, int y) const {
    if (!indices.empty()) {
      int index = indices[size_t(y) * picture.width + x];
      if (index >= int(palette.size())) return {0, 0, 0};
      PaletteEntry e = palette[index];
      return {e.red, e.green, e.blue};
    }
    const uint8_t* px = &rgb[(size_t(y) * picture.width + x) * 4];
    return {px[0], px[1], px[2]};
  }
};

// A direct-colour picture whose pixel (x, y) is colour(x, y).
template <typename F>
std::unique_ptr<TestPicture> MakeRgbPicture(int width, int height, F colour) {
  auto t = std::make_unique<TestPicture>();
  t->picture.width = int16_t(width);
  t->picture.height = int16_t(height);
  t->picture.depth = 24;
  t->picture.aspect = 1.0;
  t->picture.imageType = IMAGE_TGA;
  t->picture.readPixel = &TestPicture::ReadRgb;
  t->rgb.resize(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Rgb c = colour(x, y);
      uint8_t* px = &t->rgb[(size_t(y) * width + x) * 4];
      px[0] = c.r;
      px[1] = c.g;
      px[2] = c.b;
      px[3] = uint8_t(x + y);
    }
  }
  t->picture.rgbBuffer = t->rgb.data();
  return t;
}

// An 8-bit indexed picture whose pixel (x, y) is index(x, y) into `palette`.
template <typename F>
std::unique_ptr<TestPicture> MakeIndexedPicture(int width, int height, std::vector<PaletteEntry> palette,
                                                F index) {
  auto t = std::make_unique<TestPicture>();
  t->picture.width = int16_t(width);
  t->picture.height = int16_t(height);
  t->picture.depth = 8;
  t->picture.aspect = 1.0;
  t->picture.imageType = IMAGE_BMP;
  t->picture.readPixel = &TestPicture::ReadIndexed;
  t->palette = std::move(palette);
  t->picture.paletteCount = int16_t(t->palette.size());
  t->picture.palette = t->palette.empty() ? nullptr : t->palette.data();
  t->indices.resize(size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) t->indices[size_t(y) * width + x] = uint8_t(index(x, y));
  t->picture.pixels = t->indices.data();
  return t;
}

// A colourful test pattern with every channel over its whole range.
inline Rgb Pattern(int x, int y) { return {uint8_t(x * 37 + y * 11), uint8_t(x * 5 + y * 29), uint8_t(x * y * 3 + 7)}; }

// --- What the window should show --------------------------------------------------

// The colour of cube code RRRGGGBB in the 3-3-2 palette.
inline Rgb Cube(int code) {
  return {uint8_t((code >> 5) * 255 / 7), uint8_t(((code >> 2) & 7) * 255 / 7), uint8_t((code & 3) * 85)};
}

// What ColorToWnd shows for a record at column x of row y with the cube
// palette in code order and the default dither amount.
inline Rgb Expected8(Rgb c, int x, int y) {
  int d = DitherOffset(OrderedDitherFor(64), x, y);
  auto add = [d](int v) { return v + d > 255 ? 255 : v + d; };
  int r = add(c.r), g = add(c.g), b = add(c.b);
  return Cube((r & 0xE0) | ((g & 0xE0) >> 3) | (b >> 6));
}

// The window pixel (x, y) that the render path computes for `pic` reduced by
// n: the box average inside the reduced picture, background grey outside.
inline Rgb ExpectedSample(const TestPicture& pic, int n, int x, int y) {
  int w = pic.picture.width / n, h = pic.picture.height / n;
  if (x >= w || y >= h) return {192, 192, 192};
  int r = 0, g = 0, b = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      Rgb p = pic.At(x * n + j, y * n + i);
      r += p.r;
      g += p.g;
      b += p.b;
    }
  }
  return {uint8_t(r / (n * n)), uint8_t(g / (n * n)), uint8_t(b / (n * n))};
}

// Whether `seen` is what a display of `bpp` bits shows for the record
// `record` at (x, y) through the render path: exact at 24 bits, with noise
// 0 or 1 on all channels at 32, 5-6-5 precision and that noise at 16, the
// dithered cube colour at 8.
inline ::testing::AssertionResult ShowsRecord(int bpp, Rgb record, Rgb seen, int x, int y) {
  auto fail = [&]() {
    return ::testing::AssertionFailure() << "at (" << x << ", " << y << ") record " << record << " shows " << seen
                                         << " at " << bpp << " bits";
  };
  if (bpp == 24) return seen == record ? ::testing::AssertionSuccess() : fail();
  if (bpp == 8) return seen == Expected8(record, x, y) ? ::testing::AssertionSuccess() : fail();
  int slack = bpp == 16 ? 9 : 1;
  auto near = [&](int want, int got) { return got >= want - (bpp == 16 ? 8 : 0) && got <= want + slack; };
  if (!near(record.r, seen.r) || !near(record.g, seen.g) || !near(record.b, seen.b)) return fail();
  if (bpp == 32) {
    // One noise value for the whole pixel.
    int n = -1;
    for (auto [want, got] : {std::pair{record.r, seen.r}, std::pair{record.g, seen.g}, std::pair{record.b, seen.b}}) {
      if (want == 255) continue;
      if (n >= 0 && got - want != n) return fail();
      n = got - want;
    }
  }
  return ::testing::AssertionSuccess();
}

// The fixture: a main-like window at a display depth, and at the end the
// check that every runtime block came back and no picture was read outside
// its bounds.
class DisplayFixture : public ::testing::Test {
 protected:
  void StartDisplay(int bpp, int clientWidth = 120, int clientHeight = 48, bool withMenu = false) {
    OutsideReads() = 0;
    baselineBlocks_ = CvLiveBlocks();
    ASSERT_TRUE(main_.Open(bpp, clientWidth, clientHeight, withMenu));
    window_ = main_.window;
  }

  void TearDown() override {
    main_.Close();
    window_ = nullptr;
    EXPECT_EQ(CvLiveBlocks(), baselineBlocks_) << "runtime blocks left behind";
    EXPECT_EQ(OutsideReads(), 0) << "the picture was read outside its bounds";
    win::faults::ClearAll();
    CvFailAllocation(0);
    CvFailAllocationsFrom(0);
    win::testing::ResetLayer();
  }

  void SetClientSize(int width, int height) { ASSERT_TRUE(main_.SetClientSize(width, height)); }
  static void PumpAll() { MainLikeWindow::PumpAll(); }

  void Show(TestPicture* picture) { currentPicture = picture != nullptr ? &picture->picture : nullptr; }

  // What a viewer sees of the client area.
  std::vector<Rgb> WindowPixels(int* width = nullptr, int* height = nullptr) const {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    EXPECT_TRUE(win::internal::ReadWindowPixels(window_, &w, &h, &rgb));
    std::vector<Rgb> out(size_t(w) * h);
    for (size_t i = 0; i < out.size(); ++i) out[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    if (width) *width = w;
    if (height) *height = h;
    return out;
  }

  // Shows the off-screen copy in the window, as a repaint does.
  void Repaint() {
    win::InvalidateRect(window_, nullptr, win::FALSE);
    win::UpdateWindow(window_);
  }

  // Paints the client area one colour, window only.
  void FillWindow(Rgb colour) {
    using namespace win;
    HDC dc = GetDC(window_);
    HBRUSH brush = CreateSolidBrush(RGB(colour.r, colour.g, colour.b));
    RECT rect = {0, 0, displaySettings.clientWidth, displaySettings.clientHeight};
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    ReleaseDC(window_, dc);
  }

  MainLikeWindow main_;
  win::HWND window_ = nullptr;
  size_t baselineBlocks_ = 0;
};

}  // namespace display_test
