// The emulated display: its depth, the per-window framebuffers, the system
// palette's starting state, and what a viewer sees of a window.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/display.h"
#include "platform/user.h"

namespace win::gdi {

// Keeps the display as one State, made on demand by S(), which owns the window framebuffers and
// the GDI objects. Drawing resolves a handle with FindDC, takes its surface from TargetSurface,
// writes pixels in the display's format and then calls SurfaceChanged, which raises the window's
// version and tells the host. Reading goes through ShownColour, where an 8-bit pixel is looked up
// in the system palette at that moment. A palette change therefore alters what viewers see without
// touching a stored pixel, and AllWindowsRecoloured has to announce it.
const PALETTEENTRY kStaticColours[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

namespace {

// Never destroyed at exit: windows may still be torn down late and ask.
std::unique_ptr<State>& Holder() {
  // Only the outer holder outlives everything. ResetDisplay can still empty it, which frees the
  // State inside.
  static auto* state = new std::unique_ptr<State>();
  return *state;
}

int DepthFromEnvironment() {
  const char* v = std::getenv("LANTERN_DISPLAY_BPP");
  if (v == nullptr) return 32;
  int bpp = std::atoi(v);
  // atoi gives 0 for text without a leading number, so "abc" ends up at 32 just as an unlisted
  // depth like 15 does.
  return (bpp == 8 || bpp == 16 || bpp == 24) ? bpp : 32;
}

// The map owns the brush, and the brush's address serves as its key. The raw pointer stays good
// after the move because only ownership changes hands.
Brush* NewStockBrush(State& s, COLORREF colour, bool hollow) {
  auto b = std::make_unique<Brush>();
  b->colour = colour;
  b->hollow = hollow;
  b->stock = true;
  Brush* raw = b.get();
  s.brushes.emplace(raw, std::move(b));
  return raw;
}

void Initialise(State& s) {
  s.bitsPerPixel = DepthFromEnvironment();
  s.bytesPerPixel = s.bitsPerPixel == 8 ? 1 : s.bitsPerPixel == 16 ? 2 : 4;

  s.stockBrushes[WHITE_BRUSH] = NewStockBrush(s, RGB(255, 255, 255), false);
  s.stockBrushes[LTGRAY_BRUSH] = NewStockBrush(s, RGB(192, 192, 192), false);
  s.stockBrushes[GRAY_BRUSH] = NewStockBrush(s, RGB(128, 128, 128), false);
  s.stockBrushes[DKGRAY_BRUSH] = NewStockBrush(s, RGB(64, 64, 64), false);
  s.stockBrushes[BLACK_BRUSH] = NewStockBrush(s, RGB(0, 0, 0), false);
  s.stockBrushes[NULL_BRUSH] = NewStockBrush(s, 0, true);

  auto pal = std::make_unique<Palette>();
  pal->entries.assign(std::begin(kStaticColours), std::end(kStaticColours));
  pal->stock = true;
  s.defaultPalette = pal.get();
  // std::move is only a cast here: the pointer is emptied inside emplace, after pal.get() was
  // evaluated, so the order of the arguments does not matter. The bitmap below relies on the same.
  s.palettes.emplace(pal.get(), std::move(pal));

  auto bmp = std::make_unique<Bitmap>();
  bmp->surface.Allocate(1, 1, s.bytesPerPixel);
  bmp->stock = true;
  s.stockBitmap = bmp.get();
  s.bitmaps.emplace(bmp.get(), std::move(bmp));

  // The slots between the static colours start black and free.
  for (int i = 0; i < 256; ++i) s.system[i] = PALETTEENTRY{0, 0, 0, 0};
  // StaticSlot splits the table between the two ends: colours 0 to 9 go to slots 0 to 9, and 10 to
  // 19 go to 246 to 255.
  for (int i = 0; i < 20; ++i) {
    s.system[StaticSlot(i)] = kStaticColours[i];
    s.slotUsed[StaticSlot(i)] = true;
  }
}

}  // namespace

State& S() {
  auto& h = Holder();
  if (!h) {
    // The State is stored before it is filled, so a call to S() from within Initialise would
    // return it instead of starting over.
    h = std::make_unique<State>();
    Initialise(*h);
  }
  return *h;
}

// Slots 0 and 255 are static under any palette use. The other eighteen, 1 to 9 and 246 to 254,
// count only under SYSPAL_STATIC.
bool IsStaticSlot(int slot) {
  if (slot == 0 || slot == 255) return true;
  return S().paletteUse == SYSPAL_STATIC && (slot < 10 || slot >= 246);
}

// The surface is emptied first and its size set last, so each failing return leaves 0 x 0 with no
// pixels, never a size without storage behind it. The new bytesPerPixel is kept even then.
bool Surface::Allocate(int w, int h, int bytes) {
  pixels.clear();
  width = height = 0;
  bytesPerPixel = bytes;
  stride = 0;
  if (w < 0 || h < 0) return false;
  // A bitmap of more than 2^28 pixels (a 16384 x 16384 picture) is refused.
  if (uint64_t(w) * uint64_t(h) > (uint64_t(1) << 28)) return false;
  // Rows are packed without padding: 3 pixels of 2 bytes give a stride of 6.
  size_t rowBytes = size_t(w) * size_t(bytes);
  try {
    pixels.assign(rowBytes * size_t(h), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  width = w;
  height = h;
  stride = rowBytes;
  return true;
}

// The handle is used only as a key and is not dereferenced, so a stale one yields null. The map
// keeps ownership, and the result is good until the entry is erased.
HDC__* FindDC(HDC dc) {
  if (dc == nullptr) return nullptr;
  auto& m = S().dcs;
  auto it = m.find(dc);
  return it == m.end() ? nullptr : it->second.get();
}

Bitmap* FindBitmap(HGDIOBJ object) {
  if (object == nullptr) return nullptr;
  auto& m = S().bitmaps;
  auto it = m.find(object);
  return it == m.end() ? nullptr : it->second.get();
}

Brush* FindBrush(HGDIOBJ object) {
  if (object == nullptr) return nullptr;
  auto& m = S().brushes;
  auto it = m.find(object);
  return it == m.end() ? nullptr : it->second.get();
}

Palette* FindPalette(HGDIOBJ object) {
  if (object == nullptr) return nullptr;
  auto& m = S().palettes;
  auto it = m.find(object);
  return it == m.end() ? nullptr : it->second.get();
}

// For a window the result points into the windows map. It survives other windows being added, but
// not the erasing of this one or a ResetDisplay.
Surface* TargetSurface(HDC__& dc) {
  switch (dc.kind) {
    case DcKind::Memory:
      return dc.bitmap != nullptr ? &dc.bitmap->surface : nullptr;
    case DcKind::Window: {
      if (dc.hwnd == nullptr) return nullptr;
      auto& w = S().windows;
      auto it = w.find(dc.hwnd);
      return it == w.end() ? nullptr : &it->second.surface;
    }
    case DcKind::Screen:
      return nullptr;
  }
  return nullptr;
}

void SurfaceChanged(HDC__& dc, const RECT& rect) {
  if (dc.kind != DcKind::Window || dc.hwnd == nullptr) return;
  auto& w = S().windows;
  auto it = w.find(dc.hwnd);
  if (it == w.end()) return;
  // The version rises before the notification, so a host that asks for it from within the call
  // already sees the new number.
  ++it->second.version;
  internal::NotifyPixelsChanged(dc.hwnd, rect);
}

void AllWindowsRecoloured() {
  // Copy first: the host may be told in any order, and nothing here may
  // change the set of windows.
  std::vector<std::pair<HWND, RECT>> changed;
  for (auto& [hwnd, buffer] : S().windows) {
    ++buffer.version;
    changed.push_back({hwnd, RECT{0, 0, buffer.surface.width, buffer.surface.height}});
  }
  for (auto& [hwnd, rect] : changed) internal::NotifyPixelsChanged(hwnd, rect);
}

// Does no bounds check: x and y must lie inside the surface, as ShownPixel and ReadWindowPixels
// ensure.
uint32_t ShownColour(const Surface& surface, int x, int y) {
  const uint8_t* row = surface.Row(y);
  switch (surface.bytesPerPixel) {
    case 1: {
      const PALETTEENTRY& e = S().system[row[x]];
      return PackXrgb(e.peRed, e.peGreen, e.peBlue);
    }
    case 2: {
      uint32_t v = uint32_t(row[2 * x]) | (uint32_t(row[2 * x + 1]) << 8);
      uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
      // The top bits are repeated in the low ones so that the full range is reached: 31 becomes
      // 248 | 7 = 255, where a plain shift would stop at 248.
      return PackXrgb((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
    }
    default: {
      uint32_t v;
      std::memcpy(&v, row + 4 * x, 4);
      return v & 0xFFFFFF;
    }
  }
}

// The wide signed result keeps -1 apart from any pixel, since a 4-byte value is returned with its
// top byte unmasked.
int64_t RawPixel(HDC hdc, int x, int y) {
  HDC__* dc = FindDC(hdc);
  Surface* surface = dc != nullptr ? TargetSurface(*dc) : nullptr;
  if (surface == nullptr || x < 0 || y < 0 || x >= surface->width || y >= surface->height) return -1;
  const uint8_t* row = surface->Row(y);
  switch (surface->bytesPerPixel) {
    case 1: return row[x];
    case 2: return int64_t(row[2 * x]) | (int64_t(row[2 * x + 1]) << 8);
    default: {
      uint32_t v;
      std::memcpy(&v, row + 4 * x, 4);
      return v;
    }
  }
}

uint32_t ShownPixel(HDC hdc, int x, int y) {
  HDC__* dc = FindDC(hdc);
  Surface* surface = dc != nullptr ? TargetSurface(*dc) : nullptr;
  // No colour can equal this marker, because ShownColour leaves the top byte zero.
  if (surface == nullptr || x < 0 || y < 0 || x >= surface->width || y >= surface->height) return 0xFFFFFFFF;
  return ShownColour(*surface, x, y);
}

// The pixel is already in device format; narrower surfaces take its low bits. The rectangle
// excludes right and bottom and is clipped first, so left -5 and right 10 fill columns 0 to 9. The
// version is not raised here; that is left to the caller.
void FillSurface(Surface& surface, const RECT& rect, uint32_t pixel) {
  int left = std::max<int>(rect.left, 0), top = std::max<int>(rect.top, 0);
  int right = std::min<int>(rect.right, surface.width), bottom = std::min<int>(rect.bottom, surface.height);
  if (left >= right || top >= bottom) return;
  size_t n = size_t(right - left);
  for (int y = top; y < bottom; ++y) {
    uint8_t* row = surface.Row(y);
    switch (surface.bytesPerPixel) {
      case 1:
        std::memset(row + left, int(pixel & 0xFF), n);
        break;
      case 2: {
        uint16_t* p = reinterpret_cast<uint16_t*>(row) + left;
        for (size_t i = 0; i < n; ++i) p[i] = uint16_t(pixel);
        break;
      }
      default: {
        uint32_t* p = reinterpret_cast<uint32_t*>(row) + left;
        for (size_t i = 0; i < n; ++i) p[i] = pixel;
        break;
      }
    }
  }
}

bool BrushColour(HBRUSH brush, COLORREF* colour, bool* hollow) {
  // A class brush may be a system-colour index + 1 (COLOR_WINDOW + 1, ...).
  uintptr_t value = reinterpret_cast<uintptr_t>(brush);
  // Small values are taken as indices before any lookup: 6 asks for system colour 5. Null falls
  // through to FindBrush and is refused.
  if (value >= 1 && value <= 31) {
    *colour = GetSysColor(int(value - 1));
    *hollow = false;
    return true;
  }
  Brush* b = FindBrush(brush);
  // On failure neither output has been written, so the caller's values stand.
  if (b == nullptr) return false;
  *colour = b->colour;
  *hollow = b->hollow;
  return true;
}

namespace {

// A new or resized framebuffer is cleared with the class brush (white when
// the class has none), as the window would look after its first erase.
uint32_t BackgroundPixel(HWND hwnd) {
  COLORREF colour = RGB(255, 255, 255);
  bool hollow = false;
  HBRUSH brush = internal::WindowClassBrush(hwnd);
  // White stands in for a missing brush, for a handle that is no brush and for a hollow one.
  // Without the hollow test the null stock brush would clear to its stored colour 0, black.
  if (brush != nullptr && (!BrushColour(brush, &colour, &hollow) || hollow)) colour = RGB(255, 255, 255);
  HDC__ probe;  // a context with the default palette, only to convert the colour
  return DevicePixel(probe, colour);
}

// The order matters: the old pixels are set aside, the new surface is filled whole, and then the
// overlap is copied over the fill. From 100 x 80 to 120 x 60, the first 100 columns of 60 rows
// survive and columns 100 to 119 show the background. The version rises, but no notification is
// sent.
void SizeBuffer(HWND hwnd, WindowBuffer& buffer, int width, int height) {
  Surface old = std::move(buffer.surface);
  if (!buffer.surface.Allocate(std::max(width, 0), std::max(height, 0), S().bytesPerPixel)) {
    // A refused size leaves a 0 x 0 buffer, on which the fill and the copy below do nothing.
    buffer.surface.Allocate(0, 0, S().bytesPerPixel);
  }
  Surface& now = buffer.surface;
  FillSurface(now, RECT{0, 0, now.width, now.height}, BackgroundPixel(hwnd));
  // Keep what fits of the old pixels.
  int w = std::min(old.width, now.width), h = std::min(old.height, now.height);
  for (int y = 0; y < h; ++y) std::memcpy(now.Row(y), old.Row(y), size_t(w) * size_t(now.bytesPerPixel));
  ++buffer.version;
}

}  // namespace

}  // namespace win::gdi

namespace win::internal {

using namespace win::gdi;

int DisplayBitsPerPixel() { return S().bitsPerPixel; }

void OnWindowCreated(HWND hwnd, int clientWidth, int clientHeight) {
  WindowBuffer& buffer = S().windows[hwnd];
  SizeBuffer(hwnd, buffer, clientWidth, clientHeight);
}

void OnWindowResized(HWND hwnd, int clientWidth, int clientHeight) {
  if (clientWidth == 0 && clientHeight == 0 && S().activeWindow == hwnd) S().activeWindow = nullptr;  // minimised
  WindowBuffer& buffer = S().windows[hwnd];
  // An unchanged size keeps both pixels and version. Shrinking to 0 x 0 does go on to SizeBuffer
  // and drops the pixels, so a restored window starts from its background.
  if (buffer.surface.width == clientWidth && buffer.surface.height == clientHeight) return;
  SizeBuffer(hwnd, buffer, clientWidth, clientHeight);
}

void OnWindowDestroyed(HWND hwnd) {
  State& s = S();
  auto it = s.windows.find(hwnd);
  // Read now, because the handle is stored in the buffer that is erased at the end.
  HDC own = it != s.windows.end() ? it->second.ownDC : nullptr;
  // Contexts still taken from the window stay valid handles but draw nowhere.
  for (auto& [handle, dc] : s.dcs) {
    if (dc->kind == DcKind::Window && dc->hwnd == hwnd) dc->hwnd = nullptr;
  }
  // The private context is freed outright, after the loop, so that the map is not changed while it
  // is being walked. FindDC returns null for its handle from then on.
  if (own != nullptr) s.dcs.erase(own);
  if (s.activeWindow == hwnd) s.activeWindow = nullptr;
  if (it != s.windows.end()) s.windows.erase(it);
}

bool ReadWindowPixels(HWND hwnd, int* width, int* height, std::vector<uint8_t>* rgb) {
  auto& w = S().windows;
  auto it = w.find(hwnd);
  if (it == w.end()) return false;
  const Surface& surface = it->second.surface;
  *width = surface.width;
  *height = surface.height;
  // Three bytes a pixel, top row first and without padding: a 2 x 2 window gives 12 bytes, with
  // pixel (1, 0) at offset 3. An empty window succeeds with no bytes.
  rgb->resize(size_t(surface.width) * size_t(surface.height) * 3);
  uint8_t* out = rgb->data();
  for (int y = 0; y < surface.height; ++y) {
    for (int x = 0; x < surface.width; ++x) {
      uint32_t c = ShownColour(surface, x, y);
      *out++ = uint8_t(c >> 16);
      *out++ = uint8_t(c >> 8);
      *out++ = uint8_t(c);
    }
  }
  return true;
}

// 0 means there is no buffer; SizeBuffer has raised the version of a created window to at least 1.
uint64_t WindowPixelsVersion(HWND hwnd) {
  auto& w = S().windows;
  auto it = w.find(hwnd);
  return it == w.end() ? 0 : it->second.version;
}

// Frees every object and framebuffer, so pointers obtained earlier must not be used again. The
// next S() reads the depth from the environment anew.
void ResetDisplay() { Holder().reset(); }

}  // namespace win::internal
