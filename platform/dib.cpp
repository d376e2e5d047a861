// Device-independent bitmaps onto bitmaps and devices: SetDIBits,
// SetDIBitsToDevice and StretchDIBits.
//
// Accepted DIBs: a 40-byte (or longer) header, one plane, BI_RGB, 1, 4, 8,
// 16 (5-5-5), 24 or 32 bits per pixel, rows padded to 4 bytes, bottom-up
// (positive height) or top-down (negative height). With DIB_RGB_COLORS the
// colour table holds RGBQUADs, with DIB_PAL_COLORS 16-bit indices into the
// palette selected in the context. Pixel values past the table's end take
// black (RGB table) or palette entry 0 (index table), and so do palette
// indices past the palette's end.
//
// Colours on the 8-bit display: every colour a DIB gives (a table entry or a
// direct pixel) takes the nearest entry of the context's palette and then
// that entry's system index; DIB_PAL_COLORS indices go straight through the
// palette's map.
//
// Source rectangles count rows the platform's way: for a bottom-up DIB the
// source y is the rectangle's lower edge counted from the bottom row, for a
// top-down DIB its upper edge counted from the top row.
//
// Stretching (every stretch mode behaves as COLORONCOLOR: no blending): the
// destination pixel at column x and row y of the destination rectangle, both
// counted from its top-left corner, takes the source pixel at column
// sx = x * sourceWidth / destWidth and row sy = y * sourceHeight / destHeight
// of the source rectangle, counted from its top-left corner in picture order
// (so a bottom-up and a top-down DIB of the same picture stretch alike),
// integer division rounding down. Halving keeps the even columns and rows;
// 3 -> 2 drops the last of each three; 2 -> 3 shows the first of each two
// twice.
#include <algorithm>
#include <cstring>

#include "platform/display.h"

namespace win::gdi {
namespace {

struct Dib {
  int width = 0;
  int height = 0;  // rows, always positive
  bool topDown = false;
  int bitCount = 0;
  size_t stride = 0;
  const uint8_t* table = nullptr;
  int tableCount = 0;
  UINT usage = DIB_RGB_COLORS;
};

bool ParseDib(const BITMAPINFO* info, UINT usage, Dib* dib) {
  if (info == nullptr || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return false;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < 40 || h.biSize > 124 || h.biPlanes != 1 || h.biCompression != BI_RGB) return false;
  switch (h.biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  constexpr LONG kMaxSide = 1 << 24;
  if (h.biWidth <= 0 || h.biWidth > kMaxSide || h.biHeight == 0 || h.biHeight < -kMaxSide || h.biHeight > kMaxSide) {
    return false;
  }
  dib->width = h.biWidth;
  dib->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  dib->topDown = h.biHeight < 0;
  dib->bitCount = h.biBitCount;
  dib->stride = ((size_t(h.biWidth) * h.biBitCount + 31) / 32) * 4;
  dib->usage = usage;
  if (h.biBitCount <= 8) {
    int most = 1 << h.biBitCount;
    dib->tableCount = h.biClrUsed == 0 ? most : int(std::min<DWORD>(h.biClrUsed, DWORD(most)));
    dib->table = reinterpret_cast<const uint8_t*>(info) + h.biSize;
  }
  return true;
}

// What a row conversion needs: the device pixel of each table index, and
// for direct colours on the 8-bit display the palette's nearest-colour
// lookup and map.
struct SpanContext {
  const uint32_t* table;
  NearestColour* nearest;
  const uint8_t* map;
};
using SpanFn = void (*)(uint8_t* dst, const uint8_t* row, const SpanContext& c, int sx0, const int32_t* cols, int n);

struct ToIndex {
  NearestColour* nearest;
  const uint8_t* map;
  explicit ToIndex(const SpanContext& c) : nearest(c.nearest), map(c.map) {}
  uint32_t operator()(uint32_t r, uint32_t g, uint32_t b) const {
    return map[nearest->Find(uint8_t(r), uint8_t(g), uint8_t(b))];
  }
};
struct To565 {
  explicit To565(const SpanContext&) {}
  uint32_t operator()(uint32_t r, uint32_t g, uint32_t b) const { return Pack565(r, g, b); }
};
struct ToXrgb {
  explicit ToXrgb(const SpanContext&) {}
  uint32_t operator()(uint32_t r, uint32_t g, uint32_t b) const { return PackXrgb(r, g, b); }
};

struct Read1 {
  const uint32_t* t;
  explicit Read1(const SpanContext& c) : t(c.table) {}
  uint32_t operator()(const uint8_t* row, int x) const { return t[(row[x >> 3] >> (7 - (x & 7))) & 1]; }
};
struct Read4 {
  const uint32_t* t;
  explicit Read4(const SpanContext& c) : t(c.table) {}
  uint32_t operator()(const uint8_t* row, int x) const { return t[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; }
};
struct Read8 {
  const uint32_t* t;
  explicit Read8(const SpanContext& c) : t(c.table) {}
  uint32_t operator()(const uint8_t* row, int x) const { return t[row[x]]; }
};
template <class To>
struct Read16 {
  To to;
  explicit Read16(const SpanContext& c) : to(c) {}
  uint32_t operator()(const uint8_t* row, int x) const {
    uint32_t v = uint32_t(row[2 * x]) | (uint32_t(row[2 * x + 1]) << 8);
    uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
    return to((r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2));
  }
};
template <class To>
struct Read24 {
  To to;
  explicit Read24(const SpanContext& c) : to(c) {}
  uint32_t operator()(const uint8_t* row, int x) const {
    const uint8_t* p = row + 3 * size_t(x);
    return to(p[2], p[1], p[0]);
  }
};
template <class To>
struct Read32 {
  To to;
  explicit Read32(const SpanContext& c) : to(c) {}
  uint32_t operator()(const uint8_t* row, int x) const {
    const uint8_t* p = row + 4 * size_t(x);
    return to(p[2], p[1], p[0]);
  }
};

template <class Read, class Pixel>
void Span(uint8_t* dstBytes, const uint8_t* row, const SpanContext& c, int sx0, const int32_t* cols, int n) {
  Pixel* dst = reinterpret_cast<Pixel*>(dstBytes);
  Read read(c);
  if (cols != nullptr) {
    for (int i = 0; i < n; ++i) dst[i] = Pixel(read(row, cols[i]));
  } else {
    for (int i = 0; i < n; ++i) dst[i] = Pixel(read(row, sx0 + i));
  }
}

template <class Pixel, class To>
SpanFn ChooseFor(int bitCount) {
  switch (bitCount) {
    case 1: return &Span<Read1, Pixel>;
    case 4: return &Span<Read4, Pixel>;
    case 8: return &Span<Read8, Pixel>;
    case 16: return &Span<Read16<To>, Pixel>;
    case 24: return &Span<Read24<To>, Pixel>;
    default: return &Span<Read32<To>, Pixel>;
  }
}

SpanFn Choose(int bitCount, int bytesPerPixel) {
  switch (bytesPerPixel) {
    case 1: return ChooseFor<uint8_t, ToIndex>(bitCount);
    case 2: return ChooseFor<uint16_t, To565>(bitCount);
    default: return ChooseFor<uint32_t, ToXrgb>(bitCount);
  }
}

// Everything one transfer needs to turn DIB rows into device rows.
struct Converter {
  uint32_t table[256];
  SpanContext context;
  SpanFn span;

  Converter(HDC__& dc, const Dib& dib) {
    State& s = S();
    Palette& p = DrawingPalette(dc);
    context.table = table;
    context.nearest = s.bitsPerPixel == 8 ? &Nearest(p) : nullptr;
    context.map = p.systemIndex.data();
    span = Choose(dib.bitCount, s.bytesPerPixel);
    if (dib.bitCount > 8) return;
    int n = 1 << dib.bitCount;
    for (int i = 0; i < n; ++i) {
      uint32_t r = 0, g = 0, b = 0;  // past the table: black, or palette entry 0
      if (dib.usage == DIB_PAL_COLORS) {
        WORD index = 0;
        if (i < dib.tableCount) std::memcpy(&index, dib.table + 2 * size_t(i), 2);
        if (index >= p.entries.size()) index = 0;
        if (s.bitsPerPixel == 8) {
          table[i] = p.systemIndex[index];
          continue;
        }
        r = p.entries[index].peRed, g = p.entries[index].peGreen, b = p.entries[index].peBlue;
      } else if (i < dib.tableCount) {
        const uint8_t* q = dib.table + 4 * size_t(i);
        r = q[2], g = q[1], b = q[0];
      }
      table[i] = s.bitsPerPixel == 8    ? p.systemIndex[context.nearest->Find(uint8_t(r), uint8_t(g), uint8_t(b))]
                 : s.bitsPerPixel == 16 ? Pack565(r, g, b)
                                        : PackXrgb(r, g, b);
    }
  }
};

const uint8_t* ScanRow(const void* bits, const Dib& dib, int64_t scanFromFirst) {
  return static_cast<const uint8_t*>(bits) + size_t(scanFromFirst) * dib.stride;
}

// A reusable column map for stretching, so no call allocates once it has grown.
std::vector<int32_t>& ColumnMap() {
  thread_local std::vector<int32_t> map;
  return map;
}

}  // namespace
}  // namespace win::gdi

namespace win {

using namespace win::gdi;

// Scan lines are numbered in storage order (scan 0 is the bottom row of a
// bottom-up DIB, the top row of a top-down one); `bits` holds scans
// startScan .. startScan + lines - 1. The DIB's picture is placed at the
// bitmap's top-left corner; what lies outside the bitmap is dropped.
int SetDIBits(HDC hdc, HBITMAP bitmap, UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
              UINT usage) {
  HDC__ probe;  // no context given: the default palette
  HDC__* dc = hdc != nullptr ? FindDC(hdc) : &probe;
  Bitmap* bmp = FindBitmap(bitmap);
  Dib dib;
  if (dc == nullptr || bmp == nullptr || bits == nullptr || !ParseDib(info, usage, &dib)) return 0;
  int64_t first = startScan, last = std::min<int64_t>(int64_t(startScan) + lines, dib.height);
  if (first >= last) return 0;
  Converter convert(*dc, dib);
  Surface& surface = bmp->surface;
  int n = std::min(dib.width, surface.width);
  for (int64_t scan = first; scan < last; ++scan) {
    int64_t y = dib.topDown ? scan : dib.height - 1 - scan;
    if (y >= surface.height || n <= 0) continue;
    convert.span(surface.Row(int(y)), ScanRow(bits, dib, scan - first), convert.context, 0, nullptr, n);
  }
  return int(last - first);
}

int SetDIBitsToDevice(HDC hdc, int destX, int destY, DWORD width, DWORD height, int sourceX, int sourceY,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  HDC__* dc = FindDC(hdc);
  Dib dib;
  if (dc == nullptr || bits == nullptr || !ParseDib(info, usage, &dib)) return 0;
  int64_t bandEnd = std::min<int64_t>(int64_t(startScan) + lines, dib.height);
  int result = int(std::max<int64_t>(0, bandEnd - startScan));
  Surface* surface = TargetSurface(*dc);
  if (surface == nullptr || result == 0) return result;

  int64_t w = width, h = height;
  int64_t iLo = std::max<int64_t>({0, -int64_t(destX), -int64_t(sourceX)});
  int64_t iHi = std::min<int64_t>({w, int64_t(surface->width) - destX, int64_t(dib.width) - sourceX});
  if (iLo >= iHi) return result;
  Converter convert(*dc, dib);
  int bytes = surface->bytesPerPixel;
  int64_t top = INT64_MAX, bottom = INT64_MIN;
  int64_t jLo = std::max<int64_t>(0, -int64_t(destY)), jHi = std::min<int64_t>(h, int64_t(surface->height) - destY);
  for (int64_t j = jLo; j < jHi; ++j) {
    int64_t y = int64_t(destY) + j;
    int64_t scan = dib.topDown ? int64_t(sourceY) + j : int64_t(sourceY) + (h - 1 - j);
    if (scan < int64_t(startScan) || scan >= bandEnd) continue;
    uint8_t* dst = surface->Row(int(y)) + size_t(destX + iLo) * bytes;
    convert.span(dst, ScanRow(bits, dib, scan - startScan), convert.context, int(sourceX + iLo), nullptr,
                 int(iHi - iLo));
    top = std::min(top, y);
    bottom = std::max(bottom, y + 1);
  }
  if (top < bottom) SurfaceChanged(*dc, RECT{LONG(destX + iLo), LONG(top), LONG(destX + iHi), LONG(bottom)});
  return result;
}

int StretchDIBits(HDC hdc, int destX, int destY, int destWidth, int destHeight, int sourceX, int sourceY,
                  int sourceWidth, int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
  HDC__* dc = FindDC(hdc);
  Dib dib;
  if (dc == nullptr || bits == nullptr || rop != SRCCOPY || !ParseDib(info, usage, &dib)) return 0;
  if (destWidth <= 0 || destHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return 0;
  // The source rectangle's top row, counted from the picture's top.
  int64_t srcTop = dib.topDown ? int64_t(sourceY) : int64_t(dib.height) - sourceY - sourceHeight;
  int64_t rowsInImage = std::min<int64_t>(srcTop + sourceHeight, dib.height) - std::max<int64_t>(srcTop, 0);
  if (rowsInImage <= 0) return 0;
  int result = int(rowsInImage);
  Surface* surface = TargetSurface(*dc);
  if (surface == nullptr) return result;

  // Destination columns on the surface whose source column is in the picture;
  // sx only grows with x, so they form one run.
  int64_t xLo = std::max<int64_t>(destX, 0), xHi = std::min<int64_t>(int64_t(destX) + destWidth, surface->width);
  auto sourceColumn = [&](int64_t x) { return sourceX + (x - destX) * sourceWidth / destWidth; };
  while (xLo < xHi && sourceColumn(xLo) < 0) ++xLo;
  while (xLo < xHi && sourceColumn(xHi - 1) >= dib.width) --xHi;
  if (xLo >= xHi) return result;
  int n = int(xHi - xLo);
  const int32_t* cols = nullptr;
  int sx0 = int(sourceColumn(xLo));
  if (sourceWidth != destWidth) {
    std::vector<int32_t>& map = ColumnMap();
    if (map.size() < size_t(n)) map.resize(size_t(n));
    for (int i = 0; i < n; ++i) map[size_t(i)] = int32_t(sourceColumn(xLo + i));
    cols = map.data();
  }

  Converter convert(*dc, dib);
  int bytes = surface->bytesPerPixel;
  int64_t yLo = std::max<int64_t>(destY, 0), yHi = std::min<int64_t>(int64_t(destY) + destHeight, surface->height);
  int64_t top = INT64_MAX, bottom = INT64_MIN;
  for (int64_t y = yLo; y < yHi; ++y) {
    int64_t row = srcTop + (y - destY) * sourceHeight / destHeight;  // picture row from the top
    if (row < 0 || row >= dib.height) continue;
    int64_t scan = dib.topDown ? row : dib.height - 1 - row;
    uint8_t* dst = surface->Row(int(y)) + size_t(xLo) * bytes;
    convert.span(dst, ScanRow(bits, dib, scan), convert.context, sx0, cols, n);
    top = std::min(top, y);
    bottom = std::max(bottom, y + 1);
  }
  if (top < bottom) SurfaceChanged(*dc, RECT{LONG(xLo), LONG(top), LONG(xHi), LONG(bottom)});
  return result;
}

}  // namespace win
