// The Picture: a decoded picture with its size, depth, optional palette,
// pixels in a reader-specific layout and the pixel reader that knows that
// layout. Every consumer reads pixels only through readPixel.
#pragma once

#include <cstdint>

// Image type codes.
constexpr int32_t IMAGE_IFF = 1;
constexpr int32_t IMAGE_TGA = 3;
constexpr int32_t IMAGE_BMP = 4;
constexpr int32_t IMAGE_TIFF = 5;
constexpr int32_t IMAGE_JPEG = 6;
constexpr int32_t IMAGE_PPM = 7;
constexpr int32_t IMAGE_GIF = 100;
constexpr int32_t IMAGE_PCX = 101;

struct PaletteEntry {
  uint8_t red, green, blue, spare;
};

// The out-record of a pixel reader; same layout as PaletteEntry.
struct PixelRGB {
  uint8_t red, green, blue, spare;
};

struct Picture;

// Fills out (x from the left, y from the top, both inside the picture) and
// returns the palette index for indexed pictures, 1 for direct colour.
using PixelReader = int (*)(PixelRGB* out, Picture* picture, int x, int y);

constexpr int MAX_PLANES = 32;

struct PlaneSet {
  uint16_t bytesPerRow;  // bytes in one row of one plane; the row stride of BMP pixels; the PCX line length
  int16_t rows;
  uint8_t planeCount;             // planes in use (PCX leaves 0 and counts in pcxPlaneCount)
  uint8_t* plane[MAX_PLANES];     // all planes in one block; unused entries null
};

struct Picture {
  char fileName[256];
  int16_t width;
  int16_t height;
  int16_t depth;
  double aspect;
  PixelReader readPixel;
  int32_t imageType;
  uint32_t formatMode;
  PlaneSet planes;
  uint8_t* rgbBuffer;  // width x height pixels of 4 bytes (red, green, blue, spare), rows from the top
  int16_t componentBits;
  uint8_t** redPlanes;    // into planes.plane
  uint8_t** greenPlanes;
  uint8_t** bluePlanes;
  int16_t componentShift;
  int16_t componentBase;
  int16_t paletteCount;
  PaletteEntry* palette;
  uint8_t* pixels;  // BMP packed rows in a global-memory block, bottom row first
  int32_t packedSize;
  int16_t pcxBitsPerPlane;
  uint16_t pcxPlaneCount;
};
