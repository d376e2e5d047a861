// Shared by the GDI tests: a fresh display of a chosen depth, memory
// contexts with bitmaps, and DIBs built from pixel values.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/testing.h"
#include "platform/win.h"

namespace gdi_test {

using namespace win;

// Starts every test from a fresh layer and display at the default depth;
// UseDepth switches to another one. Windows made here record the palette
// messages they get and may answer them through `onPalette`.
class GdiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    current_ = this;
    UseDepth(32);
  }
  void TearDown() override {
    unsetenv("LANTERN_DISPLAY_BPP");
    win::testing::ResetLayer();
    current_ = nullptr;
  }
  static void UseDepth(int bpp) {
    setenv("LANTERN_DISPLAY_BPP", std::to_string(bpp).c_str(), 1);
    win::testing::ResetLayer();
  }
  // A memory context holding a new width x height compatible bitmap.
  static HDC MemoryDC(int width, int height) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(dc, width, height);
    SelectObject(dc, bmp);
    return dc;
  }
  static int64_t Raw(HDC dc, int x, int y) { return gdi::RawPixel(dc, x, y); }
  static uint32_t Shown(HDC dc, int x, int y) { return gdi::ShownPixel(dc, x, y); }

  // A borderless top-level window whose client area is width x height, light
  // grey, with a context of its own or not.
  HWND MakeWindow(int width, int height, bool ownDC = true) {
    const char* name = ownDC ? "GdiTestOwnDC" : "GdiTestCommonDC";
    WNDCLASSA wc{};
    wc.style = ownDC ? CS_OWNDC : 0;
    wc.lpfnWndProc = &GdiTest::Proc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = name;
    RegisterClassA(&wc);  // again after the first: fails, which is fine
    return CreateWindowExA(0, name, "gdi", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
  }

  struct Heard {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
  };
  std::vector<Heard> heard;  // WM_QUERYNEWPALETTE and WM_PALETTECHANGED, in order
  std::function<LRESULT(HWND, UINT, WPARAM)> onPalette;

 private:
  static inline GdiTest* current_ = nullptr;
  static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (current_ != nullptr && (message == WM_QUERYNEWPALETTE || message == WM_PALETTECHANGED)) {
      current_->heard.push_back(Heard{hwnd, message, wParam});
      if (current_->onPalette) return current_->onPalette(hwnd, message, wParam);
      return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
};

// 0x00RRGGBB, the way Shown reports colours.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

// A DIB: header and colour table in one block, pixel rows in another.
struct TestDib {
  std::vector<uint8_t> info;
  std::vector<uint8_t> bits;
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
  BITMAPINFOHEADER& Header() { return *reinterpret_cast<BITMAPINFOHEADER*>(info.data()); }
  size_t stride = 0;
};

// `rows` lists pixel values from the top row down: palette indices up to 8
// bits, 0xRRGGBB for 16, 24 and 32 bits (16 keeps 5 bits a channel).
// `table` is RGB colours (0xRRGGBB) or, with palIndices, 16-bit indices.
inline TestDib MakeDib(int bitCount, const std::vector<std::vector<uint32_t>>& rows, bool topDown = false,
                       const std::vector<uint32_t>& table = {}, bool palIndices = false) {
  TestDib d;
  int height = int(rows.size());
  int width = height > 0 ? int(rows[0].size()) : 0;
  size_t entrySize = palIndices ? 2 : 4;
  d.info.assign(40 + table.size() * entrySize + 4, 0);
  BITMAPINFOHEADER& h = d.Header();
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = topDown ? -height : height;
  h.biPlanes = 1;
  h.biBitCount = WORD(bitCount);
  h.biCompression = BI_RGB;
  h.biClrUsed = DWORD(table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    uint8_t* e = d.info.data() + 40 + i * entrySize;
    if (palIndices) {
      WORD v = WORD(table[i]);
      std::memcpy(e, &v, 2);
    } else {
      e[0] = uint8_t(table[i]);
      e[1] = uint8_t(table[i] >> 8);
      e[2] = uint8_t(table[i] >> 16);
    }
  }
  d.stride = ((size_t(width) * bitCount + 31) / 32) * 4;
  d.bits.assign(d.stride * size_t(height), 0);
  for (int y = 0; y < height; ++y) {
    int stored = topDown ? y : height - 1 - y;
    uint8_t* row = d.bits.data() + size_t(stored) * d.stride;
    for (int x = 0; x < width; ++x) {
      uint32_t v = rows[size_t(y)][size_t(x)];
      switch (bitCount) {
        case 1: row[x / 8] |= uint8_t((v & 1) << (7 - x % 8)); break;
        case 4: row[x / 2] |= uint8_t((v & 15) << (x % 2 ? 0 : 4)); break;
        case 8: row[x] = uint8_t(v); break;
        case 16: {
          uint32_t p = (((v >> 19) & 31) << 10) | (((v >> 11) & 31) << 5) | ((v >> 3) & 31);
          row[2 * x] = uint8_t(p);
          row[2 * x + 1] = uint8_t(p >> 8);
          break;
        }
        case 24:
          row[3 * x] = uint8_t(v);
          row[3 * x + 1] = uint8_t(v >> 8);
          row[3 * x + 2] = uint8_t(v >> 16);
          break;
        case 32:
          row[4 * x] = uint8_t(v);
          row[4 * x + 1] = uint8_t(v >> 8);
          row[4 * x + 2] = uint8_t(v >> 16);
          break;
      }
    }
  }
  return d;
}

// A 0x300 logical palette of the given colours and flags.
struct TestPalette {
  std::vector<uint8_t> block;
  const LOGPALETTE* Get() const { return reinterpret_cast<const LOGPALETTE*>(block.data()); }
};
inline TestPalette MakeLogPalette(const std::vector<uint32_t>& colours, const std::vector<BYTE>& flags = {}) {
  TestPalette p;
  p.block.assign(4 + 4 * std::max<size_t>(colours.size(), 1), 0);
  LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(p.block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = WORD(colours.size());
  PALETTEENTRY* e = lp->palPalEntry;
  for (size_t i = 0; i < colours.size(); ++i) {
    e[i] = PALETTEENTRY{BYTE(colours[i] >> 16), BYTE(colours[i] >> 8), BYTE(colours[i]),
                        i < flags.size() ? flags[i] : BYTE(0)};
  }
  return p;
}
inline HPALETTE NewPalette(const std::vector<uint32_t>& colours, const std::vector<BYTE>& flags = {}) {
  return CreatePalette(MakeLogPalette(colours, flags).Get());
}

// The program's 3-3-2 colour cube in code order: entry r*32 + g*4 + b.
inline std::vector<uint32_t> CubeColours() {
  std::vector<uint32_t> c;
  for (int code = 0; code < 256; ++code) {
    c.push_back(Rgb(uint32_t((code >> 5) * 255 / 7), uint32_t(((code >> 2) & 7) * 255 / 7), uint32_t((code & 3) * 85)));
  }
  return c;
}

inline std::vector<PALETTEENTRY> SystemPalette(HDC dc) {
  std::vector<PALETTEENTRY> e(256);
  GetSystemPaletteEntries(dc, 0, 256, e.data());
  return e;
}
inline uint32_t Colour(const PALETTEENTRY& e) { return Rgb(e.peRed, e.peGreen, e.peBlue); }

}  // namespace gdi_test
