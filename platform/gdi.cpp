// GDI objects: stock objects, brushes, deleting objects, filling, and the
// device's capabilities.
#include <algorithm>

#include "platform/display.h"

namespace win {

using namespace win::gdi;

HGDIOBJ GetStockObject(int object) {
  State& s = S();
  if (object >= WHITE_BRUSH && object <= NULL_BRUSH) return s.stockBrushes[object];
  if (object == DEFAULT_PALETTE) return s.defaultPalette;
  return nullptr;
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  auto b = std::make_unique<Brush>();
  b->colour = colour;
  Brush* raw = b.get();
  S().brushes.emplace(raw, std::move(b));
  return raw;
}

BOOL DeleteObject(HGDIOBJ object) {
  State& s = S();
  if (Brush* b = FindBrush(object)) {
    if (b->stock) return TRUE;
    for (auto& [handle, dc] : s.dcs) {
      if (dc->brush == b) dc->brush = nullptr;
    }
    s.brushes.erase(object);
    return TRUE;
  }
  if (Bitmap* bmp = FindBitmap(object)) {
    if (bmp->stock) return TRUE;
    if (bmp->selectedIn != nullptr) return FALSE;  // still selected into a memory context
    s.bitmaps.erase(object);
    return TRUE;
  }
  if (Palette* p = FindPalette(object)) {
    if (p->stock) return TRUE;
    // A palette still selected may be deleted: its contexts go back to the
    // default palette, so no context is left holding a dead palette.
    for (auto& [handle, dc] : s.dcs) {
      if (dc->palette == p) dc->palette = nullptr;
    }
    if (s.foregroundOwner == p) s.foregroundOwner = nullptr;
    s.palettes.erase(object);
    return TRUE;
  }
  return FALSE;
}

BOOL UnrealizeObject(HGDIOBJ object) {
  if (Palette* p = FindPalette(object)) {
    // Mapped afresh at the next realization, as if never realized.
    p->mapping = Palette::Mapping::None;
    return TRUE;
  }
  return FindBrush(object) != nullptr ? TRUE : FALSE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  HDC__* dc = FindDC(hdc);
  COLORREF colour;
  bool hollow;
  if (dc == nullptr || rect == nullptr || !BrushColour(brush, &colour, &hollow)) return 0;
  Surface* surface = TargetSurface(*dc);
  if (surface == nullptr || hollow) return 1;
  RECT clipped{std::max<LONG>(rect->left, 0), std::max<LONG>(rect->top, 0),
               std::min<LONG>(rect->right, surface->width), std::min<LONG>(rect->bottom, surface->height)};
  if (clipped.left >= clipped.right || clipped.top >= clipped.bottom) return 1;
  FillSurface(*surface, clipped, DevicePixel(*dc, colour));
  SurfaceChanged(*dc, clipped);
  return 1;
}

int GetDeviceCaps(HDC hdc, int index) {
  if (FindDC(hdc) == nullptr) return 0;
  bool palette = S().bitsPerPixel == 8;
  switch (index) {
    case BITSPIXEL:
      return S().bitsPerPixel;
    case PLANES:
      return 1;
    case NUMCOLORS:
      return palette ? 20 : -1;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB |
             (palette ? RC_PALETTE : 0);
    case SIZEPALETTE:
      return palette ? 256 : 0;
    case NUMRESERVED:
      return palette ? 20 : 0;
    default:
      return 0;
  }
}

}  // namespace win
