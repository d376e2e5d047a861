// Operations on the Picture record: the plane sets of the planar formats, the
// pixel readers over the shared layouts, the global-memory blocks that hold
// large pixel stores, and the release of a whole picture.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <cstdio>

#include "resio/picture.h"

// --- Global-memory pixel blocks -----------------------------------------------
// A zero-filled global-memory block, locked once; the locked address, or null
// when the block cannot be had. A request of 0 bytes still yields a block.
uint8_t* AllocGlobalBlock(size_t bytes);
// Unlocks and frees the block whose locked address is `address`; nothing for null.
void FreeGlobalBlock(void* address);

// --- Plane sets --------------------------------------------------------------------
// Rows are padded to a multiple of 16 pixels (an even number of bytes).
void InitPlaneSet(PlaneSet* set, int planeCount, int width, int rows);
// One zero-filled block for all planes; 1, or 0 with plane[0] null. Fails too
// for a plane count above MAX_PLANES or a size that does not fit the set.
int AllocPlaneSet(PlaneSet* set, int width, int rows, int planeCount);
void FreePlaneSet(PlaneSet* set);
// The index at (x, y): bit i from plane i, leftmost pixel in the top bit of a byte.
uint32_t GetPlaneIndex(const PlaneSet* set, int x, int y);
void SetPlaneIndex(PlaneSet* set, int16_t x, int16_t y, uint16_t value);

// --- Pixel readers over the shared layouts -----------------------------------------
int ReadRgbBuffer(PixelRGB* out, Picture* picture, int x, int y);
int ReadPlanarIndex(PixelRGB* out, Picture* picture, int x, int y);
int ReadPlanarHalfBrite(PixelRGB* out, Picture* picture, int x, int y);
int ReadPlanarRgb(PixelRGB* out, Picture* picture, int x, int y);

// The readers fill the out-record with one 4-byte store: a caller that reads
// the record back right away then gets the bytes straight from that store.

// Sets red, green and blue, leaving spare as it was.
inline void StoreRgb(PixelRGB* out, uint8_t red, uint8_t green, uint8_t blue) {
  if constexpr (std::endian::native == std::endian::little) {
    uint32_t v;
    std::memcpy(&v, out, 4);
    v = (v & 0xFF000000u) | uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16;
    std::memcpy(out, &v, 4);
  } else {
    out->red = red;
    out->green = green;
    out->blue = blue;
  }
}

// True when `index` lies inside the picture's palette.
inline bool InPalette(const Picture* picture, uint32_t index) {
  return index < uint32_t(picture->paletteCount > 0 ? picture->paletteCount : 0);
}

// Copies palette entry `index` (all four bytes) into `out`; an index outside
// the palette gives black, so no file can make a reader look past its palette.
inline void CopyPaletteEntry(PixelRGB* out, const Picture* picture, uint32_t index) {
  static const PaletteEntry black = {0, 0, 0, 0};
  std::memcpy(out, InPalette(picture, index) ? &picture->palette[index] : &black, 4);
}

// --- Palettes and RGB buffers ---------------------------------------------------------
// The palette of `count` zero-filled entries from the object runtime (count
// above 0); 1, or 0 when there is no memory. `path` names the allocating module.
int AllocPalette(Picture* picture, int count, const char* path, int line);
// Releases the palette with the size it was allocated with, if there is one.
void FreePalette(Picture* picture);
// The zero-filled RGB buffer of width x height 4-byte pixels; 1, or 0 when
// there is no memory. A picture without pixels gets no buffer and succeeds.
int AllocRgbBuffer(Picture* picture, const char* path, int line);
void FreeRgbBuffer(Picture* picture);

// Releases everything the picture owns and the record itself; nothing for null.
void FreePicture(Picture* picture);

// --- File helpers for the readers -------------------------------------------------------
// The bytes between the current position and the end of the file, or -1 when
// the file cannot be measured. The position is kept.
long FileBytesLeft(FILE* file);
// True when `value` fits the int16 fields of the record.
inline bool FitsInt16(long long value) { return value >= 0 && value <= 32767; }

// Little-endian numbers of a header read into memory.
inline uint16_t GetLe16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t GetLe32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
// How many rows of `rowBytes` bytes the readers that convert whole rows
// read at once: about 256 KB, at least one, at most `rows`.
inline int RowsPerBlock(size_t rowBytes, int rows) {
  size_t n = rowBytes > 0 ? (size_t(1) << 18) / rowBytes : 1;
  if (n < 1) n = 1;
  if (n > size_t(rows > 0 ? rows : 1)) n = size_t(rows > 0 ? rows : 1);
  return int(n);
}

// Reads exactly `bytes` bytes; false on a short read.
inline bool ReadExactly(FILE* file, void* buffer, size_t bytes) {
  return bytes == 0 || std::fread(buffer, 1, bytes, file) == bytes;
}

// --- Buffered byte input ------------------------------------------------------------
// Reads up to `limit` bytes of a file through a buffer of the reader's own,
// for decoders that take one byte at a time. The file position runs ahead of
// the bytes taken.
struct ByteSource {
  FILE* file;
  uint8_t* buffer;
  size_t capacity;
  size_t pos, len;
  int64_t left;    // bytes not yet taken into the buffer
  bool shortRead;  // the file ended (or failed) before `limit` bytes
};
// 1, or 0 when the buffer cannot be had.
int OpenByteSource(ByteSource* source, FILE* file, int64_t limit);
void CloseByteSource(ByteSource* source);
bool RefillByteSource(ByteSource* source);
// Takes the next `count` bytes into `out`, or passes over them when `out` is
// null; false when the bytes run out first (those there were are taken).
bool TakeBytes(ByteSource* source, uint8_t* out, size_t count);
// The next byte; false when the limit is reached or the file ends.
inline bool NextByte(ByteSource* source, uint8_t* b) {
  if (source->pos == source->len && !RefillByteSource(source)) return false;
  *b = source->buffer[source->pos++];
  return true;
}
