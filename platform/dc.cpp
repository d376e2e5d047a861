// Device contexts: a window's (common, or its own with CS_OWNDC), the
// screen's, and memory contexts; selecting objects into them.
#include "platform/display.h"
#include "platform/faults.h"

namespace win::gdi {
namespace {

HDC NewDC(DcKind kind, HWND hwnd) {
  auto dc = std::make_unique<HDC__>();
  dc->kind = kind;
  dc->hwnd = hwnd;
  if (kind == DcKind::Memory) dc->bitmap = S().stockBitmap;
  HDC raw = dc.get();
  S().dcs.emplace(raw, std::move(dc));
  return raw;
}

}  // namespace
}  // namespace win::gdi

namespace win {

using namespace win::gdi;

HDC GetDC(HWND hwnd) {
  if (hwnd != nullptr && !internal::WindowExists(hwnd)) return nullptr;
  if (faults::ShouldFail(faults::Kind::CreateDC)) return nullptr;
  if (hwnd == nullptr) return NewDC(DcKind::Screen, nullptr);
  if (!internal::WindowHasOwnDC(hwnd)) return NewDC(DcKind::Window, hwnd);
  // The window's own context keeps its palette and other state from one
  // GetDC to the next.
  WindowBuffer& buffer = S().windows[hwnd];
  if (buffer.ownDC == nullptr) {
    buffer.ownDC = NewDC(DcKind::Window, hwnd);
    S().dcs[buffer.ownDC]->ownDC = true;
  }
  return buffer.ownDC;
}

int ReleaseDC(HWND hwnd, HDC hdc) {
  HDC__* dc = FindDC(hdc);
  if (dc == nullptr || dc->kind == DcKind::Memory) return 0;
  // A context whose window is gone may be given back under any window.
  if (dc->hwnd != nullptr && dc->hwnd != hwnd) return 0;
  if (dc->kind == DcKind::Screen && hwnd != nullptr) return 0;
  if (!dc->ownDC) S().dcs.erase(hdc);
  return 1;
}

HDC CreateCompatibleDC(HDC hdc) {
  if (hdc != nullptr && FindDC(hdc) == nullptr) return nullptr;
  if (faults::ShouldFail(faults::Kind::CreateDC)) return nullptr;
  return NewDC(DcKind::Memory, nullptr);
}

BOOL DeleteDC(HDC hdc) {
  HDC__* dc = FindDC(hdc);
  if (dc == nullptr || dc->kind != DcKind::Memory) return FALSE;  // window contexts are given back, not deleted
  if (dc->bitmap != nullptr && dc->bitmap->selectedIn == hdc) dc->bitmap->selectedIn = nullptr;
  S().dcs.erase(hdc);
  return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  HDC__* dc = FindDC(hdc);
  if (dc == nullptr) return nullptr;
  if (Bitmap* bmp = FindBitmap(object)) {
    // Only a memory context holds a bitmap, and a bitmap is in one context at
    // a time (the stock 1 x 1 bitmap excepted).
    if (dc->kind != DcKind::Memory) return nullptr;
    if (!bmp->stock && bmp->selectedIn != nullptr && bmp->selectedIn != hdc) return nullptr;
    Bitmap* previous = dc->bitmap;
    if (previous != nullptr && previous->selectedIn == hdc) previous->selectedIn = nullptr;
    dc->bitmap = bmp;
    if (!bmp->stock) bmp->selectedIn = hdc;
    return previous;
  }
  if (Brush* b = FindBrush(object)) {
    Brush* previous = dc->brush != nullptr ? dc->brush : S().stockBrushes[WHITE_BRUSH];
    dc->brush = b;
    return previous;
  }
  return nullptr;  // palettes go through SelectPalette
}

int SetStretchBltMode(HDC hdc, int mode) {
  HDC__* dc = FindDC(hdc);
  if (dc == nullptr || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  int previous = dc->stretchMode;
  dc->stretchMode = mode;
  return previous;
}

}  // namespace win
