// Compatible bitmaps and the copy between contexts.
#include <algorithm>
#include <cstring>

#include "platform/display.h"
#include "platform/faults.h"

namespace win {

using namespace win::gdi;

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  // Every compatible bitmap has the display's format (there are no
  // monochrome bitmaps here). A 0 x 0 bitmap is a real, empty bitmap.
  if (FindDC(hdc) == nullptr || width < 0 || height < 0) return nullptr;
  if (faults::ShouldFail(faults::Kind::CreateBitmap)) return nullptr;
  auto bmp = std::make_unique<Bitmap>();
  if (!bmp->surface.Allocate(width, height, S().bytesPerPixel)) return nullptr;
  Bitmap* raw = bmp.get();
  S().bitmaps.emplace(raw, std::move(bmp));
  return raw;
}

// Copies pixels as they are (on the 8-bit display: system indices), clipped
// to both surfaces: a pixel is copied only when its source and its
// destination both lie inside their surfaces.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
  HDC__* d = FindDC(dest);
  HDC__* s = FindDC(source);
  if (d == nullptr || s == nullptr || rop != SRCCOPY) return FALSE;
  Surface* to = TargetSurface(*d);
  Surface* from = TargetSurface(*s);
  if (to == nullptr || from == nullptr || width <= 0 || height <= 0) return TRUE;

  // Offsets inside the width x height block that survive both clips.
  int64_t left = std::max<int64_t>({0, -int64_t(x), -int64_t(sourceX)});
  int64_t top = std::max<int64_t>({0, -int64_t(y), -int64_t(sourceY)});
  int64_t right = std::min<int64_t>({width, int64_t(to->width) - x, int64_t(from->width) - sourceX});
  int64_t bottom = std::min<int64_t>({height, int64_t(to->height) - y, int64_t(from->height) - sourceY});
  if (left >= right || top >= bottom) return TRUE;

  int bytes = to->bytesPerPixel;
  size_t rowBytes = size_t(right - left) * size_t(bytes);
  int dx = int(x + left), sx = int(sourceX + left);
  int rows = int(bottom - top);
  // On one surface a copy downwards must go bottom row first.
  bool upwards = to == from && y > sourceY;
  for (int k = 0; k < rows; ++k) {
    int i = upwards ? rows - 1 - k : k;
    uint8_t* dst = to->Row(int(y + top) + i) + size_t(dx) * bytes;
    const uint8_t* src = from->Row(int(sourceY + top) + i) + size_t(sx) * bytes;
    std::memmove(dst, src, rowBytes);
  }
  SurfaceChanged(*d, RECT{dx, int(y + top), int(x + right), int(y + bottom)});
  return TRUE;
}

}  // namespace win
