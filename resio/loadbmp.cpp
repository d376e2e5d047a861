// loadbmp: Windows bitmap files (info header, uncompressed or RLE8) and OS/2
// 1.x bitmaps (core header). The rows stay in the file's bottom-up order in
// one global-memory block; the pixel reader chosen by bit count turns a
// position counted from the top into a colour.
#include "resio/loadbmp.h"

#include <cstring>

#include "corvokit/corvokit.h"
#include "resio/pictops.h"

static const char kModule[] = "\\v3\\resio\\loadbmp";

constexpr uint32_t BMP_RGB = 0;
constexpr uint32_t BMP_RLE8 = 1;
constexpr uint32_t BMP_RLE4 = 2;

// --- Pixel readers ---------------------------------------------------------------
// The palette of an indexed bitmap always has 2^bitcount entries, so every
// index these readers find lies inside it.

static inline int PaletteEntryAt(PixelRGB* out, const Picture* p, uint32_t index) {
  std::memcpy(out, &p->palette[index], 4);
  return int(index);
}

static inline const uint8_t* StoredRow(const Picture* p, int y) {
  return p->pixels + size_t(p->planes.bytesPerRow) * size_t(p->height - 1 - y);
}

static int ReadBmp1(PixelRGB* out, Picture* p, int x, int y) {
  return PaletteEntryAt(out, p, (StoredRow(p, y)[x >> 3] >> (7 - (x & 7))) & 1);
}

static int ReadBmp4(PixelRGB* out, Picture* p, int x, int y) {
  uint8_t b = StoredRow(p, y)[x >> 1];
  return PaletteEntryAt(out, p, (x & 1) ? (b & 0x0F) : (b >> 4));
}

static int ReadBmp8(PixelRGB* out, Picture* p, int x, int y) {
  return PaletteEntryAt(out, p, StoredRow(p, y)[x]);
}

// Five bits a channel, widened to the full 0-255 scale so that 0x7FFF is white.
static inline uint8_t Widen5(uint32_t v) { return uint8_t((v << 3) | (v >> 2)); }

static int ReadBmp16(PixelRGB* out, Picture* p, int x, int y) {
  const uint8_t* s = StoredRow(p, y) + size_t(x) * 2;
  uint32_t v = GetLe16(s);
  StoreRgb(out, Widen5((v >> 10) & 31), Widen5((v >> 5) & 31), Widen5(v & 31));
  return 1;
}

static int ReadBmp24(PixelRGB* out, Picture* p, int x, int y) {
  const uint8_t* s = StoredRow(p, y) + size_t(x) * 3;
  StoreRgb(out, s[2], s[1], s[0]);
  return 1;
}

static int ReadBmp32(PixelRGB* out, Picture* p, int x, int y) {
  const uint8_t* s = StoredRow(p, y) + size_t(x) * 4;
  StoreRgb(out, s[2], s[1], s[0]);
  return 1;
}

static PixelReader ReaderForBitCount(int bitCount) {
  switch (bitCount) {
    case 1: return ReadBmp1;
    case 4: return ReadBmp4;
    case 8: return ReadBmp8;
    case 16: return ReadBmp16;
    case 24: return ReadBmp24;
    case 32: return ReadBmp32;
    default: return nullptr;
  }
}

// --- RLE8 -------------------------------------------------------------------------

// Decodes RLE8 codes into the block of `rows` stored rows. Codes that would
// write outside the block are clipped: what falls outside is dropped and
// decoding goes on with the next code.
static void DecodeRle8(ByteSource* s, uint8_t* block, int64_t rowBytes, int64_t rows) {
  int64_t row = 0, x = 0;
  uint8_t c, e;
  while (row < rows && NextByte(s, &c) && NextByte(s, &e)) {
    if (c != 0) {
      if (x < rowBytes) {
        int64_t n = rowBytes - x < c ? rowBytes - x : c;
        std::memset(block + row * rowBytes + x, e, size_t(n));
      }
      x += c;
      continue;
    }
    if (e == 0) {
      row++;
      x = 0;
    } else if (e == 1) {
      return;
    } else if (e == 2) {
      uint8_t dx, dy;
      if (!NextByte(s, &dx) || !NextByte(s, &dy)) return;
      x += dx;
      if (rowBytes > 0 && x >= rowBytes) {
        row += x / rowBytes;  // a horizontal move carries into the next rows
        x %= rowBytes;
      }
      row += dy;
    } else {
      int64_t inRow = x < rowBytes ? (rowBytes - x < e ? rowBytes - x : e) : 0;
      if (!TakeBytes(s, inRow > 0 ? block + row * rowBytes + x : nullptr, size_t(inRow)) ||
          !TakeBytes(s, nullptr, size_t(e - inRow))) {
        return;
      }
      x += e;
      if (e & 1) {
        uint8_t pad;
        if (!NextByte(s, &pad)) return;
      }
    }
  }
}

// The packed data is read in blocks as it is decoded, so that a large picture
// does not hold its packed and its unpacked form at once.
static int DecodePacked(FILE* file, Picture* p) {
  ByteSource s;
  if (!OpenByteSource(&s, file, p->packedSize)) return 0;
  DecodeRle8(&s, p->pixels, p->planes.bytesPerRow, p->height);
  bool ok = !s.shortRead;
  CloseByteSource(&s);
  return ok ? 1 : 0;
}

// --- Reading ----------------------------------------------------------------------

void FreeBmp(Picture* picture) {
  FreeGlobalBlock(picture->pixels);
  picture->pixels = nullptr;
  FreePalette(picture);
  FreeRgbBuffer(picture);
}

static int ReadBmpData(FILE* file, Picture* p) {
  uint8_t header[14];
  if (!ReadExactly(file, header, 14) || header[0] != 'B' || header[1] != 'M') return 0;
  uint32_t remaining = GetLe32(header + 2) - 14;
  uint32_t dataOffset = GetLe32(header + 10);

  uint8_t sizeField[4];
  if (!ReadExactly(file, sizeField, 4)) return 0;
  uint32_t headerSize = GetLe32(sizeField);
  if (headerSize != 40 && headerSize != 12) return 0;
  bool core = headerSize == 12;

  uint8_t info[36];
  if (!ReadExactly(file, info, headerSize - 4)) return 0;
  int64_t width, height;
  int bitCount;
  uint32_t compression = BMP_RGB;
  uint32_t imageSize = 0;
  if (core) {
    width = GetLe16(info);
    height = GetLe16(info + 2);
    bitCount = GetLe16(info + 6);
  } else {
    width = int32_t(GetLe32(info));
    height = int32_t(GetLe32(info + 4));
    bitCount = GetLe16(info + 10);
    compression = GetLe32(info + 12);
    imageSize = GetLe32(info + 16);
    // Bit fields, and every method beyond the ones known here, fail.
    if (compression > BMP_RLE4) return 0;
  }
  PixelReader reader = ReaderForBitCount(bitCount);
  if (reader == nullptr) return 0;
  // Top-down pictures (negative height) are not read; sizes that do not fit
  // the record fail instead of wrapping.
  int64_t rowBytes = ((width * bitCount + 31) / 8) & ~int64_t(3);
  if (!FitsInt16(width) || !FitsInt16(height) || rowBytes < 0 || rowBytes > 0xFFFF) return 0;

  p->width = int16_t(width);
  p->height = int16_t(height);
  p->planes.bytesPerRow = uint16_t(rowBytes);
  p->aspect = 1.0;
  p->depth = int16_t(bitCount);
  p->readPixel = reader;
  if (!core) {
    p->formatMode = compression;
    if (compression == BMP_RLE8 || compression == BMP_RLE4) {
      if (imageSize > 0x7FFFFFFF) return 0;
      p->packedSize = int32_t(imageSize);
    }
  }
  remaining -= headerSize;

  // The palette: its size follows from the bit count alone. A core header
  // with 16 bits would call for 65536 entries, which no valid file has.
  int entrySize = core ? 3 : 4;
  bool indexed = core ? bitCount < 24 : bitCount < 16;
  if (indexed) {
    if (bitCount > 8) return 0;
    int count = 1 << bitCount;
    if (!AllocPalette(p, count, kModule, __LINE__)) return 0;
    uint8_t raw[256 * 4];
    if (!ReadExactly(file, raw, size_t(count) * size_t(entrySize))) return 0;
    for (int i = 0; i < count; i++) {
      const uint8_t* e = raw + i * entrySize;
      p->palette[i].red = e[2];
      p->palette[i].green = e[1];
      p->palette[i].blue = e[0];
    }
    remaining -= uint32_t(count * entrySize);
  }

  if (std::fseek(file, long(dataOffset), SEEK_SET) != 0) return 0;
  int64_t bytes = height * rowBytes;
  int64_t available = FileBytesLeft(file);
  if (available < 0) return 0;
  if (compression == BMP_RGB) {
    if (remaining != uint64_t(bytes) && remaining < uint64_t(bytes)) return 0;
    // The file itself must hold the rows too, checked before the block is
    // taken, so that a short file cannot ask for a huge block.
    if (available < bytes) return 0;
  } else {
    if (compression == BMP_RLE4) return 0;
    if (p->packedSize > available) return 0;
    // A two-byte run writes at most 255 bytes, so the packed data cannot
    // fill more than 128 times its size (and a row); a larger block, which
    // only moves (deltas, ends of lines) could cover, is refused before it
    // is taken.
    int64_t packed = p->packedSize;
    if (bytes > 128 * packed + rowBytes) return 0;
  }

  p->pixels = AllocGlobalBlock(size_t(bytes));
  if (p->pixels == nullptr) return 0;
  if (compression == BMP_RLE8) return DecodePacked(file, p);
  return ReadExactly(file, p->pixels, size_t(bytes)) ? 1 : 0;
}

int ReadBmp(FILE* file, Picture* picture) {
  if (ReadBmpData(file, picture)) return 1;
  FreeBmp(picture);
  return 0;
}
