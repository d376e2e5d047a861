// Conversion of an 8-bit Picture into a device-independent bitmap: one heap
// block with the 40-byte information header, a colour table of 256 entries
// and the pixel rows bottom-up.
#pragma once

#include <cstdint>

#include "platform/win.h"
#include "resio/picture.h"

struct DibImage {
  uint8_t* headerBlock;  // header, colour table and rows, in one heap block
  uint8_t* pixels;       // the first stored row (the picture's last), right after the colour table
  int32_t stride;        // bytes in one row
};

constexpr int DIB_HEADER_BYTES = 40;
constexpr int DIB_TABLE_BYTES = 256 * 4;

// Bytes in one row of `width` 8-bit pixels: whole 4-byte words.
inline int32_t DibStride(int width) { return ((width * 8 + 31) / 32) * 4; }

// A new DibImage of the picture, or null after a message box owned by `owner`.
DibImage* PictureToDib(win::HWND owner, Picture* picture);
// Frees the block and the record; null is accepted.
void FreeDib(DibImage* dib);
