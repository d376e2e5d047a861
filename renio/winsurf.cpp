// The window surface and its first palette.
#include "renio/winsurf.h"

#include <cstring>

#include "corvokit/corvokit.h"

using namespace win;

// Builds the 256-entry palette of the window surface from PaletteOrder, puts it into use on the
// display, and later undoes that. windowSurface must be set before CreateWindowSurface runs. That
// function records the system colours and the previous palette in the statics below, and
// ReleaseWindowSurface reads them back and clears them. FindNearestEntry stands apart from this
// state and searches whatever palette it is handed.
static const char SOURCE_PATH[] = "\\v3\\renio\\winsurf";

WindowSurface* windowSurface = nullptr;
int32_t paletteActive = 0;

// The palette the window's context had before ours; null means there is nothing to select back.
static HPALETTE previousPalette = nullptr;
static const int ELEMENT_COUNT = 21;
static int savedElements[ELEMENT_COUNT];
static COLORREF savedColours[ELEMENT_COUNT];
// Guards SetSysColors: without it, a release with no successful save would write the zero-filled
// savedColours, black, to the desktop elements.
static int coloursSaved = 0;

// Positions 0 to 9 and 246 to 255 hold fixed codes; 10 to 245 the other 236
// codes in ascending order.
const uint8_t PaletteOrder[256] = {
    0x00, 0xA0, 0x14, 0xB4, 0x02, 0xA2, 0x16, 0xB6, 0xBA, 0x97, 0x01, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0
    0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x15, 0x17, 0x18, 0x19, 0x1A,  // 16
    0x1B, 0x1D, 0x1E, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C,  // 32
    0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C,  // 48
    0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C,  // 64
    0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C,  // 80
    0x5D, 0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C,  // 96
    0x6E, 0x6F, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D,  // 112
    0x7E, 0x7F, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D,  // 128
    0x8E, 0x8F, 0x90, 0x91, 0x93, 0x94, 0x95, 0x96, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F,  // 144
    0xA1, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB1,  // 160
    0xB2, 0xB3, 0xB5, 0xB7, 0xB8, 0xB9, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4,  // 176
    0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4,  // 192
    0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xE1, 0xE2, 0xE4, 0xE5, 0xE6,  // 208
    0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6,  // 224
    0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFD, 0xFE, 0x92, 0x6D, 0xE0, 0x1C, 0xFC, 0x03, 0xE3, 0x1F, 0xFF,  // 240
};

HPALETTE WindowPalette() { return windowSurface != nullptr ? windowSurface->windowPalette : nullptr; }

int CreateWindowSurface(HWND window) {
  if (windowSurface == nullptr) return -1;
  // 8 bytes for a LOGPALETTE with its one declared entry slot rounded in, plus 256 entries of 4
  // bytes: 8 + 1024 = 1032.
  const SIZE_T paletteBytes = 1032;  // the header and 256 entries
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, paletteBytes);
  if (block == nullptr) return -1;
  auto* logical = static_cast<LOGPALETTE*>(GlobalLock(block));
  if (logical == nullptr) {
    GlobalFree(block);
    return -1;
  }
  logical->palVersion = 0x300;
  logical->palNumEntries = 256;
  for (int i = 0; i < 256; ++i) {
    // The 3-3-2 code is widened to full range. Position 2 holds 0x14, binary 000 101 00, so red is
    // 0, green is 5 * 255 / 7 = 182 and blue is 0.
    int code = PaletteOrder[i];
    PALETTEENTRY* entry = &logical->palPalEntry[i];
    entry->peRed = BYTE((code >> 5) * 255 / 7);
    entry->peGreen = BYTE(((code >> 2) & 7) * 255 / 7);
    entry->peBlue = BYTE((code & 3) * 85);
    // PC_NOCOLLAPSE asks for a system palette slot of its own instead of a match with an equal
    // colour. These 64 positions are the ones the grey path in ro_wind.cpp writes (181 + 0..63),
    // so the two ranges must change together.
    entry->peFlags = (i >= 181 && i <= 244) ? PC_NOCOLLAPSE : 0;
  }
  windowSurface->windowPalette = CreatePalette(logical);
  GlobalUnlock(block);
  GlobalFree(block);
  if (windowSurface->windowPalette == nullptr) return -1;

  HDC dc = GetDC(window);
  if (dc == nullptr) return -1;
  // Read before the static colours are given up. The indices are kept beside the colours because
  // SetSysColors takes the two as parallel arrays.
  for (int e = 0; e < ELEMENT_COUNT; ++e) {
    savedElements[e] = e;
    savedColours[e] = GetSysColor(e);
  }
  coloursSaved = 1;
  previousPalette = SelectPalette(dc, windowSurface->windowPalette, FALSE);
  // Has to come before RealizePalette, which maps the entries under the mode then in force.
  // UnrealizeObject makes that mapping start afresh.
  SetSystemPaletteUse(dc, SYSPAL_NOSTATIC);
  UnrealizeObject(windowSurface->windowPalette);
  RealizePalette(dc);
  ReleaseDC(window, dc);
  paletteActive = 1;
  return 0;
}

void ReleaseWindowSurface(HWND window) {
  HDC dc = GetDC(window);
  if (dc != nullptr) {
    // The static colours come back first, so that the previous palette is realized with them in
    // place.
    SetSystemPaletteUse(dc, SYSPAL_STATIC);
    if (previousPalette != nullptr) {
      SelectPalette(dc, previousPalette, FALSE);
      UnrealizeObject(previousPalette);
      RealizePalette(dc);
    }
  }
  if (coloursSaved) SetSysColors(ELEMENT_COUNT, savedElements, savedColours);
  if (windowSurface != nullptr && windowSurface->windowPalette != nullptr) {
    // Deleted only after the previous palette was selected, since a palette should not be deleted
    // while a context still uses it. Clearing the handle makes WindowPalette return null.
    DeleteObject(windowSurface->windowPalette);
    windowSurface->windowPalette = nullptr;
  }
  if (dc != nullptr) ReleaseDC(window, dc);
  previousPalette = nullptr;
  coloursSaved = 0;
}

// Copies the entries out once, then scans them linearly by squared RGB distance. A `first` at or
// past the last entry read gives -1.
int FindNearestEntry(HPALETTE palette, int count, int red, int green, int blue, int first) {
  if (palette == nullptr || count <= 0) return -1;
  size_t bytes = size_t(count) * sizeof(PALETTEENTRY);
  auto* entries = static_cast<PALETTEENTRY*>(CvAlloc(SOURCE_PATH, 328, bytes, 0));
  if (entries == nullptr) return -1;
  // Only the entries the palette really has are looked at.
  int available = int(GetPaletteEntries(palette, 0, UINT(count), entries));
  int best = -1;
  // Above any real distance: for channels of 0 to 255 the largest is 3 * 255 * 255 = 195075, so
  // the first entry looked at is always taken.
  long bestDistance = 10000000;
  for (int i = first < 0 ? 0 : first; i < available; ++i) {
    long dr = entries[i].peRed - red;
    long dg = entries[i].peGreen - green;
    long db = entries[i].peBlue - blue;
    long distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  CvFree(SOURCE_PATH, 348, entries, bytes);
  return best;
}
