// ColorToWnd: palette window output.
#include "renout/ro_wind.h"

#include <cstring>

#include "cvroot/cvroot.h"
#include "lantern/src/display.h"
#include "lantern/src/shrender.h"
#include "platform/win.h"
#include "renio/winsurf.h"
#include "renout/rowout.h"

using namespace win;

// Draws rendered rows on a palette display. Open takes the contexts, the one-row bitmap and the
// buffers, and works out in advance everything that does not depend on the row, above all
// colourTable. Row then turns each colour record into a palette index in rowPixels and has
// OutputRow copy the finished row out. When paletteActive is not 1, Row writes grey levels instead
// of colours. isOpen ties the steps together: Row and Release act only while it is set.
static const char SOURCE_PATH[] = "\\v3\\renout\\ro_wind";

// The row's bitmap information header and its colour index table: 40 bytes
// of header, 256 16-bit indices, and room to spare.
static const size_t ROW_HEADER_BYTES = 556;

struct ColorToWndObject {
  RenOutObject renOut;
  OutputArea area;  // fullWidth .. areaHeight, depth, areaFlags
  uint8_t ditherLevel, ditherMask, ditherHalf;
  // Indexed by the 3-3-2 colour code; the value is the window palette entry to draw with.
  uint8_t colourTable[256];
  // There is no blue mask, because shifting blue right by blueShift already drops its unused low
  // bits.
  uint8_t redMask, redShift, greenMask, greenShift, blueShift;
  HDC targetDC;
  HWND targetWindow;
  HPALETTE savedPalette;
  HDC rowDC;
  HBITMAP rowBitmap;
  HBITMAP savedBitmap;
  HPALETTE savedRowPalette;
  DisplayContext* displayContext;
  uint8_t* rowHeader;
  uint8_t* rowPixels;
  int16_t rowLength;
  // Ours: the bytes rowPixels was allocated with, and whether the object
  // holds what RO_OPEN took (RO_ROW and RO_CLOSE do nothing otherwise).
  uint32_t rowPixelBytes;
  int32_t isOpen;
};

// For 8 bits q is 3, so the amount is scaled by 255 >> 4 = 15. An amount of 128 gives mask 30,
// half 15 and level 45.
OrderedDither OrderedDitherFor(int ditherAmount) {
  const int depth = 8;
  int q = (depth + 1) / 3;
  uint8_t c = uint8_t(ditherAmount * (255 >> (q + 1)) / 64);
  OrderedDither dither;
  dither.mask = c;
  dither.half = uint8_t(c >> 1);
  dither.level = uint8_t(3 * dither.half);
  return dither;
}

// Gives back everything RO_OPEN took, in the reverse order; what was not
// taken is null and skipped.
static void ReleaseTaken(ColorToWndObject* self) {
  if (self->targetDC != nullptr) {
    if (self->savedPalette != nullptr) SelectPalette(self->targetDC, self->savedPalette, FALSE);
    ReleaseDC(self->targetWindow, self->targetDC);
  }
  if (self->rowDC != nullptr) {
    if (self->savedRowPalette != nullptr) SelectPalette(self->rowDC, self->savedRowPalette, FALSE);
    // The original bitmap goes back first, because GDI does not delete a bitmap that is still
    // selected into a context.
    if (self->savedBitmap != nullptr) SelectObject(self->rowDC, self->savedBitmap);
    if (self->rowBitmap != nullptr) DeleteObject(self->rowBitmap);
    DeleteDC(self->rowDC);
  }
  if (self->rowPixels != nullptr) FreeMem(self->rowPixels, self->rowPixelBytes);
  if (self->rowHeader != nullptr) FreeMem(self->rowHeader, ROW_HEADER_BYTES);
  // Cleared so that a later call finds nothing to give back twice.
  self->targetDC = nullptr;
  self->savedPalette = nullptr;
  self->rowDC = nullptr;
  self->rowBitmap = nullptr;
  self->savedBitmap = nullptr;
  self->savedRowPalette = nullptr;
  self->rowPixels = nullptr;
  self->rowHeader = nullptr;
  self->isOpen = 0;
}

// Shares the depth out among the channels, spare bits going to red and then green. Depth 8 gives
// 3, 3 and 2 bits: both masks are 0xE0, and the shifts are red 0, green 3 and blue 6. The result
// must agree with the r * 32 + g * 4 + b index that Open fills colourTable by.
static void SplitChannels(ColorToWndObject* self) {
  int d = self->area.depth;
  int base = d / 3;
  int redBits = 3 * base < d ? base + 1 : base;
  int greenBits = redBits + 2 * base < d ? base + 1 : base;
  int blueBits = base;
  self->redMask = uint8_t(0xFF00 >> redBits);
  self->greenMask = uint8_t(0xFF00 >> greenBits);
  self->blueShift = uint8_t(8 - blueBits);
  self->greenShift = uint8_t(self->blueShift - greenBits);
  self->redShift = uint8_t(self->greenShift - redBits);
}

static CvResult Open(void* object, TagItem* tags) {
  auto* self = static_cast<ColorToWndObject*>(object);
  RenderArea* area;
  RenderSetup* setup;
  if (!OpenTags(tags, &area, &setup)) return 0;
  // An object opened again without RO_CLOSE gives back its old handles here, before the fields
  // holding them are overwritten.
  if (self->isOpen) ReleaseTaken(self);
  TakeArea(&self->area, 8, area, self);
  self->displayContext = setup->displayContext;
  self->targetWindow = self->displayContext->window;

  self->targetDC = GetDC(self->targetWindow);
  if (self->targetDC == nullptr) return 0;
  self->rowDC = CreateCompatibleDC(self->targetDC);
  if (self->rowDC == nullptr) {
    ReleaseTaken(self);
    return 0;
  }
  HPALETTE palette = WindowPalette();
  if (palette != nullptr) {
    // The palette stays selected in targetDC until ReleaseTaken, because CopyRow resolves the
    // DIB's palette indices through that context. rowDC gets the same palette so that the copy
    // between the two keeps the entries' meaning.
    self->savedPalette = SelectPalette(self->targetDC, palette, FALSE);
    UnrealizeObject(palette);
    RealizePalette(self->targetDC);
    self->savedRowPalette = SelectPalette(self->rowDC, palette, FALSE);
  }
  int width = self->area.areaWidth > 0 ? self->area.areaWidth : 0;
  self->rowBitmap = CreateCompatibleBitmap(self->targetDC, width, 1);
  if (self->rowBitmap == nullptr) {
    ReleaseTaken(self);
    return 0;
  }
  self->savedBitmap = static_cast<HBITMAP>(SelectObject(self->rowDC, self->rowBitmap));

  SplitChannels(self);
  OrderedDither dither = OrderedDitherFor(setup->ditherAmount);
  self->ditherLevel = dither.level;
  self->ditherMask = dither.mask;
  self->ditherHalf = dither.half;

  for (int r = 0; r < 8; ++r) {
    for (int g = 0; g < 8; ++g) {
      for (int b = 0; b < 4; ++b) {
        // The search runs once per code here, so that Row needs only a lookup per pixel. Code 0xA0
        // (r 5, g 0, b 0) asks for (182, 0, 0), which the palette built from PaletteOrder holds at
        // position 1.
        int nearest = FindNearestEntry(palette, 256, r * 255 / 7, g * 255 / 7, b * 255 / 3, 0);
        // Without a window palette the search returns -1 and every code maps to 255.
        self->colourTable[r * 32 + g * 4 + b] = nearest < 0 ? 255 : uint8_t(nearest);
      }
    }
  }
  // The pixel block is rounded up to whole 4-byte words, the length of a DIB
  // row; rowLength stays the area's width.
  self->rowLength = int16_t(width);
  self->rowPixelBytes = uint32_t((width + 3) & ~3);
  // An area of no width still gets one word, so the allocation is never of zero bytes.
  if (self->rowPixelBytes == 0) self->rowPixelBytes = 4;
  self->rowPixels = static_cast<uint8_t*>(CvAlloc(SOURCE_PATH, 114, self->rowPixelBytes, 1));
  self->rowHeader = static_cast<uint8_t*>(CvAlloc(SOURCE_PATH, 115, ROW_HEADER_BYTES, 1));
  // One of the two may have succeeded; ReleaseTaken frees just that one.
  if (self->rowPixels == nullptr || self->rowHeader == nullptr) {
    ReleaseTaken(self);
    return 0;
  }
  BITMAPINFOHEADER header;
  std::memset(&header, 0, sizeof(header));
  header.biSize = 40;
  header.biWidth = self->rowLength;
  header.biHeight = 1;
  header.biPlanes = 1;
  header.biBitCount = 8;
  header.biCompression = BI_RGB;
  header.biSizeImage = DWORD(self->rowLength);
  header.biClrUsed = 256;
  header.biClrImportant = 256;
  std::memcpy(self->rowHeader, &header, sizeof(header));
  // Pixel value v stands for entry v of the selected palette.
  for (int i = 0; i < 256; ++i) {
    // DIB_PAL_COLORS reads this table as 16-bit palette indices, not as RGB quads. The last one
    // ends at byte 552 of the block.
    uint16_t index = uint16_t(i);
    std::memcpy(self->rowHeader + sizeof(header) + 2 * i, &index, 2);
  }
  // Set last, so after a failed open Row and Release leave the object alone.
  self->isOpen = 1;
  return 1;
}

static void OutputRow(ColorToWndObject* self, int y) {
  RowCopy copy = {self->targetDC,  self->rowDC,    self->rowBitmap, self->savedBitmap,
                  self->targetDC, self->displayContext->offscreenDC};
  CopyRow(copy, self->rowPixels, self->rowHeader, DIB_PAL_COLORS, self->area.originX, self->area.originY + y,
          self->area.areaWidth);
}

// Only the top is clamped, since the dither offsets are unsigned bytes and cannot take a sum below
// 0.
static inline int AddClamped(int value, int offset) {
  int sum = value + offset;
  return sum > 255 ? 255 : sum;
}

static CvResult Row(void* object, TagItem* tags) {
  auto* self = static_cast<ColorToWndObject*>(object);
  int y;
  const uint8_t* record;
  // A row that cannot be drawn is skipped and still answered with 1. The data must hold at least
  // rowLength records.
  if (!self->isOpen || !RowTags(tags, self->area.areaHeight, &y, &record)) return 1;
  uint8_t* out = self->rowPixels;
  int width = self->rowLength;
  OrderedDither dither = {self->ditherLevel, self->ditherMask, self->ditherHalf};
  // Offsets of the even and the odd columns of this row.
  int offsets[2] = {DitherOffset(dither, 0, y), DitherOffset(dither, 1, y)};
  if (paletteActive == 1) {
    const uint8_t redMask = self->redMask, greenMask = self->greenMask;
    const int redShift = self->redShift, greenShift = self->greenShift, blueShift = self->blueShift;
    const uint8_t* table = self->colourTable;
    for (int i = 0; i < width; ++i, record += sizeof(ColorRecord)) {
      int d = offsets[i & 1];
      int r = AddClamped(record[0], d), g = AddClamped(record[1], d), b = AddClamped(record[2], d);
      // With an offset of 21, the record (200, 100, 50) becomes (221, 121, 71). The parts are
      // 0xC0, 0x0C and 0x01, so the code is 0xCD.
      int code = ((r & redMask) >> redShift) | ((g & greenMask) >> greenShift) | (b >> blueShift);
      out[i] = table[code];
    }
  } else {
    for (int i = 0; i < width; ++i, record += sizeof(ColorRecord)) {
      int d = offsets[i & 1];
      int r = AddClamped(record[0], d), g = AddClamped(record[1], d), b = AddClamped(record[2], d);
      // An average of 100 gives 101 / 4 = 25 and entry 206. An average of 255 gives 64, one step
      // too many, which the next line holds at 63 and entry 244.
      int grey = ((r + g + b) / 3 + 1) / 4;
      out[i] = uint8_t(181 + (grey > 63 ? 63 : grey));
    }
  }
  OutputRow(self, y);
  return 1;
}

// Serves both RO_CLOSE and disposal, so it may run twice on one object; the second time isOpen is
// 0.
static void Release(void* object) {
  auto* self = static_cast<ColorToWndObject*>(object);
  if (self->isOpen) ReleaseTaken(self);
}

static const OutputHandlers HANDLERS = {Open, Row, Release};

CvResult ColorToWndDispatcher(CvClass* cls, void* object, uint32_t message, void* argument) {
  return DispatchOutput(HANDLERS, cls, object, message, argument);
}

int RegisterColorToWndClass() {
  // CLT_SIZE has to cover the whole struct, because the handlers cast the object pointer to it.
  CvClass* cls = ClCreateTags(RENOUT_CLASS_ID, CLT_DISPATCHER, CvWord(&ColorToWndDispatcher), CLT_NAME,
                              CvWord("ColorToWnd"), CLT_ID, CvWord(COLORTOWND_CLASS_ID), CLT_SIZE,
                              CvWord(sizeof(ColorToWndObject)), TAG_END);
  return cls != nullptr ? 1 : 0;
}
