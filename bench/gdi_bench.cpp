// The drawing paths of GDI: one-row copies to a window (the render outputs),
// one-row DIB transfers on the palette and true-colour displays, and the
// stretch of whole 8-bit pictures (the DIB path).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/testing.h"
#include "platform/win.h"

using namespace win;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A fresh layer at `bpp` with one full-size window whose own context has
// the program's 3-3-2 cube realized under SYSPAL_NOSTATIC.
struct Display {
  HWND window = nullptr;
  HDC dc = nullptr;
  HPALETTE cube = nullptr;

  explicit Display(int bpp) {
    setenv("LANTERN_DISPLAY_BPP", std::to_string(bpp).c_str(), 1);
    testing::ResetLayer();
    WNDCLASSA wc{};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = &Proc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = "GdiBench";
    RegisterClassA(&wc);
    window = CreateWindowExA(0, "GdiBench", "bench", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr,
                             nullptr);
    dc = GetDC(window);
    std::vector<uint8_t> block(4 + 256 * 4);
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    PALETTEENTRY* e = lp->palPalEntry;
    for (int c = 0; c < 256; ++c) {
      e[c] = PALETTEENTRY{BYTE((c >> 5) * 255 / 7), BYTE(((c >> 2) & 7) * 255 / 7), BYTE((c & 3) * 85), 0};
    }
    cube = CreatePalette(lp);
    SelectPalette(dc, cube, FALSE);
    SetSystemPaletteUse(dc, SYSPAL_NOSTATIC);
    RealizePalette(dc);
  }
  ~Display() { testing::ResetLayer(); }
};

struct Dib {
  std::vector<uint8_t> info;
  std::vector<uint8_t> bits;
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

Dib MakeDib(int width, int height, int bitCount) {
  Dib d;
  d.info.assign(40 + 256 * 4, 0);
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(d.info.data());
  h->biSize = 40;
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = WORD(bitCount);
  h->biClrUsed = bitCount <= 8 ? 256 : 0;
  for (int i = 0; i < 256 && bitCount <= 8; ++i) {
    d.info[size_t(40 + 4 * i)] = BYTE(i);
    d.info[size_t(41 + 4 * i)] = BYTE(255 - i);
    d.info[size_t(42 + 4 * i)] = BYTE(i * 7);
  }
  size_t stride = ((size_t(width) * bitCount + 31) / 32) * 4;
  d.bits.resize(stride * size_t(height));
  uint32_t seed = 12345;
  for (uint8_t& b : d.bits) {
    seed = seed * 1103515245u + 12345u;
    b = uint8_t(seed >> 16);
  }
  return d;
}

// One row as the render outputs draw it: SetDIBits of a 24-bit row into a
// one-row bitmap, then BitBlt of that row into the window.
void BM_RowThroughBitmap(benchmark::State& state) {
  Display display(int(state.range(0)));
  HDC row = CreateCompatibleDC(display.dc);
  HBITMAP bmp = CreateCompatibleBitmap(display.dc, kWidth, 1);
  SelectPalette(row, display.cube, FALSE);
  Dib dib = MakeDib(kWidth, 1, 24);
  HGDIOBJ old = SelectObject(row, bmp);
  int y = 0;
  for (auto _ : state) {
    SelectObject(row, old);
    SetDIBits(display.dc, bmp, 0, 1, dib.bits.data(), dib.Info(), DIB_RGB_COLORS);
    SelectObject(row, bmp);
    BitBlt(display.dc, 0, y, kWidth, 1, row, 0, 0, SRCCOPY);
    y = (y + 1) % kHeight;
  }
  state.SetItemsProcessed(state.iterations() * kWidth);
}
BENCHMARK(BM_RowThroughBitmap)->Arg(8)->Arg(16)->Arg(32);

// A one-row copy alone (the off-screen copy of each row).
void BM_RowBitBlt(benchmark::State& state) {
  Display display(int(state.range(0)));
  HDC row = CreateCompatibleDC(display.dc);
  SelectObject(row, CreateCompatibleBitmap(display.dc, kWidth, 1));
  int y = 0;
  for (auto _ : state) {
    BitBlt(display.dc, 0, y, kWidth, 1, row, 0, 0, SRCCOPY);
    y = (y + 1) % kHeight;
  }
  state.SetItemsProcessed(state.iterations() * kWidth);
}
BENCHMARK(BM_RowBitBlt)->Arg(8)->Arg(32);

// An 8-bit row by palette indices on the palette display (ColorToWnd).
void BM_RowPalColors(benchmark::State& state) {
  Display display(8);
  Dib dib = MakeDib(kWidth, 1, 8);
  auto* words = reinterpret_cast<WORD*>(dib.info.data() + 40);
  for (int i = 0; i < 256; ++i) words[i] = WORD(i);
  HBITMAP bmp = CreateCompatibleBitmap(display.dc, kWidth, 1);
  for (auto _ : state) SetDIBits(display.dc, bmp, 0, 1, dib.bits.data(), dib.Info(), DIB_PAL_COLORS);
  state.SetItemsProcessed(state.iterations() * kWidth);
}
BENCHMARK(BM_RowPalColors);

// A whole 8-bit picture stretched onto the window: 1:1 and halved.
void BM_StretchPicture(benchmark::State& state) {
  Display display(8);
  int divisor = int(state.range(0));
  Dib dib = MakeDib(kWidth, kHeight, 8);
  SetStretchBltMode(display.dc, COLORONCOLOR);
  for (auto _ : state) {
    StretchDIBits(display.dc, 0, 0, kWidth / divisor, kHeight / divisor, 0, 0, kWidth, kHeight, dib.bits.data(),
                  dib.Info(), DIB_RGB_COLORS, SRCCOPY);
  }
  state.SetItemsProcessed(state.iterations() * (kWidth / divisor) * (kHeight / divisor));
}
BENCHMARK(BM_StretchPicture)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("LANTERN_HOST", "headless", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
