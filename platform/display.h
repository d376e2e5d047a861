// Inside GDI only: the emulated display, its device contexts, bitmaps,
// brushes and palettes, and the pixel formats they share.
//
// Pixel formats. Every framebuffer and every compatible bitmap holds pixels
// in the display's format:
//   8 bits:  1 byte, a system-palette index;
//   16 bits: 2 bytes, 5-6-5 (red in the top 5 bits);
//   24, 32:  4 bytes, 0x00RRGGBB (the 24-bit display keeps full channels too;
//            only its storage is rounded up to a word).
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gdi.h"
#include "platform/internal.h"

namespace win::gdi {

struct Surface {
  int width = 0;
  int height = 0;
  int bytesPerPixel = 4;
  size_t stride = 0;
  std::vector<uint8_t> pixels;

  // Zero-filled; false (and empty) when the size is absurd or memory is short.
  bool Allocate(int w, int h, int bytes);
  uint8_t* Row(int y) { return pixels.data() + size_t(y) * stride; }
  const uint8_t* Row(int y) const { return pixels.data() + size_t(y) * stride; }
};

// The nearest entry of a set of colours to any colour: squared distance, the
// lowest index winning ties, always exact. The colour space is cut into
// 32 x 32 x 32 cells; a cell, built the first time a colour falls in it,
// finds the entries that can be nearest to some colour inside it. Most
// cells have one, and a lookup is one table read; a cell with several gets
// a table of its own 512 colours (palettes of up to 256 entries), or keeps
// the short list to search (larger palettes).
class NearestColour {
 public:
  void Reset(const PALETTEENTRY* entries, int count);
  int Find(uint8_t r, uint8_t g, uint8_t b) {
    uint32_t cell = cells_[CellOf(r, g, b)];
    if (cell & kUnique) return int(cell & 0xFFFF);
    if (cell & kTable) return tables_[(cell & kOffset) + InCell(r, g, b)];
    return FindSlow(r, g, b);
  }

 private:
  static constexpr uint32_t kUnique = 0x80000000u;
  static constexpr uint32_t kTable = 0x40000000u;
  static constexpr uint32_t kList = 0x20000000u;
  static constexpr uint32_t kOffset = 0x1FFFFFFFu;
  static uint32_t CellOf(uint8_t r, uint8_t g, uint8_t b) {
    return (uint32_t(r >> 3) << 10) | (uint32_t(g >> 3) << 5) | uint32_t(b >> 3);
  }
  static uint32_t InCell(uint8_t r, uint8_t g, uint8_t b) {
    return (uint32_t(r & 7) << 6) | (uint32_t(g & 7) << 3) | uint32_t(b & 7);
  }
  int FindSlow(uint8_t r, uint8_t g, uint8_t b);
  uint32_t BuildCell(uint32_t cellIndex);
  int Search(const uint16_t* positions, size_t count, int r, int g, int b) const;

  struct Colour {
    int r, g, b;
    int index;
  };
  std::vector<Colour> colours_;       // distinct colours, first occurrence of each
  std::vector<uint32_t> cells_;       // 32768: 0 not built, kUnique|index, kTable|offset, kList|offset
  std::vector<uint8_t> tables_;       // 512 entries a table cell
  std::vector<uint16_t> candidates_;  // a list cell: count, then that many positions in colours_
  std::vector<uint16_t> scratch_;
};

struct Palette : HPALETTE__ {
  std::vector<PALETTEENTRY> entries;
  // Logical index -> system-palette index (8-bit display). Made by a
  // realization, or, for a palette not realized yet, by taking the nearest
  // colour of the system palette as it is ("passive").
  std::vector<uint8_t> systemIndex;
  enum class Mapping { None, Passive, Realized } mapping = Mapping::None;
  bool realizedForeground = false;
  uint64_t epoch = 0;  // system-palette epoch the mapping was made in
  bool stock = false;
  bool nearestReady = false;
  NearestColour nearest;  // over `entries`; depends on nothing else, built once
};

struct Bitmap : HBITMAP__ {
  Surface surface;
  HDC selectedIn = nullptr;  // the memory context holding it (the stock bitmap: never set)
  bool stock = false;
};

struct Brush : HBRUSH__ {
  COLORREF colour = 0;
  bool hollow = false;
  bool stock = false;
};

enum class DcKind { Memory, Window, Screen };

}  // namespace win::gdi

namespace win {
struct HDC__ {
  gdi::DcKind kind = gdi::DcKind::Memory;
  HWND hwnd = nullptr;     // window contexts; null once the window is gone
  bool ownDC = false;      // the private context of a CS_OWNDC window
  gdi::Bitmap* bitmap = nullptr;  // memory contexts
  gdi::Palette* palette = nullptr;
  bool forceBackground = false;
  gdi::Brush* brush = nullptr;
  int stretchMode = BLACKONWHITE;
};
}  // namespace win

namespace win::gdi {

struct WindowBuffer {
  Surface surface;
  uint64_t version = 0;
  HDC ownDC = nullptr;
};

struct State {
  int bitsPerPixel = 32;
  int bytesPerPixel = 4;

  std::unordered_map<HDC, std::unique_ptr<HDC__>> dcs;
  std::unordered_map<HGDIOBJ, std::unique_ptr<Bitmap>> bitmaps;
  std::unordered_map<HGDIOBJ, std::unique_ptr<Brush>> brushes;
  std::unordered_map<HGDIOBJ, std::unique_ptr<Palette>> palettes;
  std::unordered_map<HWND, WindowBuffer> windows;

  // The system palette (8-bit display).
  PALETTEENTRY system[256] = {};
  bool slotUsed[256] = {};   // held by a static colour or by a realized palette
  UINT paletteUse = SYSPAL_STATIC;
  uint64_t epoch = 1;        // grows whenever a system-palette colour changes
  Palette* foregroundOwner = nullptr;
  int broadcastDepth = 0;    // > 0 while WM_PALETTECHANGED is being sent
  HWND activeWindow = nullptr;  // the last window told WM_QUERYNEWPALETTE, until minimised or gone

  Brush* stockBrushes[6] = {};
  Palette* defaultPalette = nullptr;
  Bitmap* stockBitmap = nullptr;
};

State& S();  // initialised on first use, and again by internal::ResetDisplay

// The platform's 20 static colours: 10 at each end of the system palette.
extern const PALETTEENTRY kStaticColours[20];
inline int StaticSlot(int i) { return i < 10 ? i : 236 + i; }
bool IsStaticSlot(int slot);  // under the current system-palette use

// Handle checks: the object, or null for a handle that is not (or no longer) one.
HDC__* FindDC(HDC dc);
Bitmap* FindBitmap(HGDIOBJ object);
Brush* FindBrush(HGDIOBJ object);
Palette* FindPalette(HGDIOBJ object);

// The surface a context draws on (null: nothing to draw on, e.g. the window
// is gone or the context is the screen's).
Surface* TargetSurface(HDC__& dc);
// Called after pixels of `dc`'s surface changed within `rect` (clipped).
void SurfaceChanged(HDC__& dc, const RECT& rect);

// The palette a context draws through (its own or the stock default one),
// with a mapping to system indices that is usable now.
Palette& DrawingPalette(HDC__& dc);
void EnsureMapping(Palette& palette);
NearestColour& Nearest(Palette& palette);

// The device pixel value for a colour drawn through `dc` (COLORREF, with
// PALETTEINDEX forms taken from the context's palette).
uint32_t DevicePixel(HDC__& dc, COLORREF colour);
inline uint32_t Pack565(uint32_t r, uint32_t g, uint32_t b) { return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3); }
inline uint32_t PackXrgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

// What a viewer sees of a display pixel, as 0x00RRGGBB.
uint32_t ShownColour(const Surface& surface, int x, int y);

// Marks every window's pixels changed (the system palette recoloured them).
void AllWindowsRecoloured();

// The colour of a brush handle (also a system-colour index + 1, as class
// brushes may be given); false for something that is not a brush.
bool BrushColour(HBRUSH brush, COLORREF* colour, bool* hollow);

void FillSurface(Surface& surface, const RECT& rect, uint32_t pixel);

// For the layer's own tests: the raw device value at (x, y) of what `dc`
// draws on (-1 outside it or for no surface), and that pixel as a viewer
// sees it (0x00RRGGBB).
int64_t RawPixel(HDC dc, int x, int y);
uint32_t ShownPixel(HDC dc, int x, int y);

}  // namespace win::gdi
