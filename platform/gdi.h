// GDI on the emulated display: device contexts, bitmaps, brushes, DIB
// transfer and stretching, logical palettes and the system palette, device
// capabilities.
//
// The display depth is LANTERN_DISPLAY_BPP: 8, 16, 24 or 32 (default 32). At 8
// the display is a 256-colour palette device: framebuffers hold system-palette
// indices, the system palette has its 20 static colours unless
// SYSPAL_NOSTATIC frees 254 of them, and what is shown is the indices seen
// through the current system palette. At 16 framebuffers keep 5-6-5
// precision; at 24 and 32 full 8-bit channels.
#pragma once

#include "platform/wintypes.h"

namespace win {

struct RGBQUAD {
  BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // positive: rows bottom-up; negative: top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "the bitmap information header is 40 bytes");
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];  // with DIB_PAL_COLORS: WORD indices into the selected palette
};
constexpr DWORD BI_RGB = 0;

constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;

struct PALETTEENTRY {
  BYTE peRed, peGreen, peBlue, peFlags;
};
struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];  // palNumEntries entries follow the header
};
constexpr BYTE PC_RESERVED = 0x01;
constexpr BYTE PC_EXPLICIT = 0x02;
constexpr BYTE PC_NOCOLLAPSE = 0x04;

// --- Device contexts ----------------------------------------------------------------------------------
HDC GetDC(HWND hwnd);  // the window's client area; with CS_OWNDC always the same context
int ReleaseDC(HWND hwnd, HDC dc);
HDC CreateCompatibleDC(HDC dc);  // a memory context holding a 1 x 1 bitmap of the display's format
BOOL DeleteDC(HDC dc);
// The object it replaces; null on failure: a bitmap goes only into a memory
// context and into one at a time, palettes go through SelectPalette.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// A bitmap still selected is not deleted (FALSE); a palette still selected
// is, and its contexts fall back to the default palette.
BOOL DeleteObject(HGDIOBJ object);

constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int SIZEPALETTE = 104;
constexpr int NUMRESERVED = 106;
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_BITMAP64 = 0x0008;
constexpr int RC_DI_BITMAP = 0x0080;
constexpr int RC_PALETTE = 0x0100;  // only on the 8-bit display
constexpr int RC_DIBTODEV = 0x0200;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_STRETCHDIB = 0x2000;
// BITSPIXEL 8, 16, 24 or 32; SIZEPALETTE 256, NUMCOLORS and NUMRESERVED 20 at
// 8 bits (0, -1 and 0 otherwise); 0 for an unknown index or context.
int GetDeviceCaps(HDC dc, int index);

// --- Bitmaps and brushes -----------------------------------------------------------------------------------
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);

constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int DEFAULT_PALETTE = 15;
HGDIOBJ GetStockObject(int object);  // stock objects are never deleted
HBRUSH CreateSolidBrush(COLORREF colour);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

constexpr DWORD SRCCOPY = 0x00CC0020;
// SRCCOPY only. Clipped to both surfaces: a pixel is copied only when its
// source and its destination both exist; on the 8-bit display the system
// indices are copied as they are.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);

// Sets rows of a bitmap (not selected into a context) from a DIB; `dc` gives
// the palette for DIB_PAL_COLORS. Returns the number of rows set, 0 on failure.
int SetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
              UINT usage);
int SetDIBitsToDevice(HDC dc, int destX, int destY, DWORD width, DWORD height, int sourceX, int sourceY,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
int SetStretchBltMode(HDC dc, int mode);  // the previous mode; every mode stretches as COLORONCOLOR
// Returns the number of source rows inside the picture, 0 on failure.
// COLORONCOLOR drops or repeats rows and columns without blending:
// destination column x (from the left of the destination rectangle) shows
// source column x * sourceWidth / destWidth, row y (from its top) source row
// y * sourceHeight / destHeight (from the source rectangle's top).
// Negative or zero extents fail; only SRCCOPY is done.
int StretchDIBits(HDC dc, int destX, int destY, int destWidth, int destHeight, int sourceX, int sourceY,
                  int sourceWidth, int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);

// --- Palettes -----------------------------------------------------------------------------------------
HPALETTE CreatePalette(const LOGPALETTE* palette);  // null on failure
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);  // the previous palette
// Maps the selected palette into the system palette (8-bit display). Returns
// the number of entries mapped: all of them when the palette had no mapping
// (new, or after UnrealizeObject), else those whose system slot or slot
// colour changed, so 0 when nothing changed; 0 on the other depths.
// Realizing a foreground palette that changes the system palette sends
// WM_PALETTECHANGED to every top-level window, first parameter the window
// whose context realized it.
UINT RealizePalette(HDC dc);
BOOL UnrealizeObject(HGDIOBJ object);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries);
constexpr UINT SYSPAL_ERROR = 0;
constexpr UINT SYSPAL_STATIC = 1;
constexpr UINT SYSPAL_NOSTATIC = 2;
UINT SetSystemPaletteUse(HDC dc, UINT use);  // the previous use
HGDIOBJ GetDefaultPalette();                 // the stock DEFAULT_PALETTE (20 static colours)

}  // namespace win
