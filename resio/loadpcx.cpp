// loadpcx: PCX files. Every line is run-length decoded into a line buffer on
// its own and copied into the bit planes; the pixel reader is chosen by the
// depth (bits per plane times planes) alone.
#include "resio/loadpcx.h"

#include <cstring>

#include "corvokit/corvokit.h"
#include "resio/pictops.h"

static const char kModule[] = "\\v3\\resio\\loadpcx";

// Working state of one load.
static uint8_t* lineBuffer;
static size_t lineBufferSize;

// --- Pixel readers ---------------------------------------------------------------

// The palette has 2^depth entries and no index has more than `depth` bits,
// so every index lies inside it. The colour bytes are copied, spare is kept.
static inline int PaletteColour(PixelRGB* out, const Picture* p, uint32_t index) {
  const PaletteEntry& e = p->palette[index];
  StoreRgb(out, e.red, e.green, e.blue);
  return int(index);
}

static inline const uint8_t* PlaneRow(const Picture* p, int plane, int y) {
  return p->planes.plane[plane] + size_t(p->planes.bytesPerRow) * size_t(y);
}

static int ReadPcx1(PixelRGB* out, Picture* p, int x, int y) {
  return PaletteColour(out, p, (PlaneRow(p, 0, y)[x >> 3] >> (7 - (x & 7))) & 1);
}

static int ReadPcx2(PixelRGB* out, Picture* p, int x, int y) {
  return PaletteColour(out, p, (PlaneRow(p, 0, y)[x >> 2] >> (6 - 2 * (x & 3))) & 3);
}

static int ReadPcx4(PixelRGB* out, Picture* p, int x, int y) {
  size_t offset = size_t(p->planes.bytesPerRow) * size_t(y) + size_t(x >> 3);
  int shift = 7 - (x & 7);
  uint32_t index = 0;
  for (int i = 0; i < p->pcxPlaneCount; i++) index |= uint32_t((p->planes.plane[i][offset] >> shift) & 1) << i;
  return PaletteColour(out, p, index);
}

static int ReadPcx8(PixelRGB* out, Picture* p, int x, int y) { return PaletteColour(out, p, PlaneRow(p, 0, y)[x]); }

// --- Reading ----------------------------------------------------------------------

static void FreeLineBuffer() {
  if (lineBuffer != nullptr) CvFree(kModule, __LINE__, lineBuffer, lineBufferSize);
  lineBuffer = nullptr;
  lineBufferSize = 0;
}

void FreePcx(Picture* picture) {
  FreeLineBuffer();
  FreePlaneSet(&picture->planes);
  FreePalette(picture);
  FreeRgbBuffer(picture);
}

// One line of `size` bytes into `line`. A run that passes the end of the
// line is cut at its end. The input position is kept in locals while the
// line fills, since stores into the line could otherwise alias it.
static bool DecodeLine(ByteSource* source, uint8_t* line, size_t size) {
  const uint8_t* input = source->buffer;
  size_t pos = source->pos, len = source->len;
  auto next = [&](uint8_t* b) {
    if (pos == len) {
      source->pos = pos;
      if (!RefillByteSource(source)) return false;
      pos = source->pos;
      len = source->len;
    }
    *b = input[pos++];
    return true;
  };
  size_t p = 0;
  bool ok = true;
  while (p < size) {
    uint8_t b, v;
    if (!next(&b)) {
      ok = false;
      break;
    }
    if (b < 0xC0) {
      line[p++] = b;
      continue;
    }
    size_t run = b & 0x3F;
    if (!next(&v)) {
      ok = false;
      break;
    }
    if (run > size - p) run = size - p;
    std::memset(line + p, v, run);
    p += run;
  }
  source->pos = pos;
  return ok;
}

static int ReadPcxData(FILE* file, Picture* p) {
  uint8_t h[128];
  if (!ReadExactly(file, h, 128)) return 0;
  int bitsPerPlane = h[3];
  int planeCount = h[65];
  int64_t width = int64_t(GetLe16(h + 8)) - GetLe16(h + 4) + 1;
  int64_t height = int64_t(GetLe16(h + 10)) - GetLe16(h + 6) + 1;
  int bytesPerLine = GetLe16(h + 66);
  int depth = bitsPerPlane * planeCount;

  PixelReader reader = nullptr;
  switch (depth) {
    case 1: reader = ReadPcx1; break;
    case 2: reader = ReadPcx2; break;
    case 4: reader = ReadPcx4; break;
    case 8: reader = ReadPcx8; break;
    default: return 0;
  }
  bool planar = depth == 4;
  if (!FitsInt16(width) || !FitsInt16(height)) return 0;
  // The lines must hold the pixels the reader looks at.
  int64_t needed = planar ? (width + 7) / 8 : (width * depth + 7) / 8;
  if (bytesPerLine < needed) return 0;

  p->depth = int16_t(depth);
  p->planes.bytesPerRow = uint16_t(bytesPerLine);
  p->width = int16_t(width);
  p->height = int16_t(height);
  p->pcxBitsPerPlane = int16_t(bitsPerPlane);
  p->pcxPlaneCount = uint16_t(planeCount);
  int count = 1 << depth;
  if (!AllocPalette(p, count, kModule, __LINE__)) return 0;
  if (count > 16) {
    long here = std::ftell(file);
    if (here < 0 || std::fseek(file, -769, SEEK_END) != 0) return 0;
    uint8_t marker;
    if (!ReadExactly(file, &marker, 1)) return 0;
    if (marker == 12) {
      uint8_t raw[256 * 3];
      if (!ReadExactly(file, raw, size_t(count) * 3)) return 0;
      for (int i = 0; i < count; i++) {
        p->palette[i].red = raw[3 * i];
        p->palette[i].green = raw[3 * i + 1];
        p->palette[i].blue = raw[3 * i + 2];
      }
    }
    if (std::fseek(file, here, SEEK_SET) != 0) return 0;
  } else {
    for (int i = 0; i < count; i++) {
      p->palette[i].red = h[16 + 3 * i];
      p->palette[i].green = h[16 + 3 * i + 1];
      p->palette[i].blue = h[16 + 3 * i + 2];
    }
  }
  p->imageType = IMAGE_PCX;

  // A run of two bytes gives at most 63: a file cannot fill more than 32
  // times its own size, so a larger block is refused before it is taken.
  int64_t left = FileBytesLeft(file);
  size_t lineSize = size_t(bytesPerLine) * size_t(planeCount);
  size_t planeBytes = size_t(bytesPerLine) * size_t(height);
  if (left < 0 || int64_t(lineSize) * height > 32 * left) return 0;

  lineBufferSize = lineSize;
  lineBuffer = static_cast<uint8_t*>(CvAlloc(kModule, __LINE__, lineSize > 0 ? lineSize : 1, 1));
  if (lineBuffer == nullptr) {
    lineBufferSize = 0;
    return 0;
  }
  if (lineSize == 0) lineBufferSize = 1;  // the size it was allocated with
  uint8_t* block = AllocGlobalBlock(planeBytes * size_t(planeCount));
  if (block == nullptr) return 0;
  for (int i = 0; i < planeCount; i++) p->planes.plane[i] = block + planeBytes * size_t(i);
  p->readPixel = reader;

  ByteSource source;
  if (!OpenByteSource(&source, file, left)) return 0;
  size_t copyBytes = planar ? size_t(width + 7) / 8 : size_t(bytesPerLine);
  int ok = 1;
  for (int64_t y = 0; y < height && ok; y++) {
    if (lineSize == 0) break;
    // A single plane is decoded straight into its row; several go through
    // the line buffer.
    if (planeCount == 1) {
      if (!DecodeLine(&source, p->planes.plane[0] + size_t(y) * bytesPerLine, lineSize)) ok = 0;
      continue;
    }
    if (!DecodeLine(&source, lineBuffer, lineBufferSize)) {
      ok = 0;
      break;
    }
    if (planar) {
      for (int i = 0; i < planeCount; i++) {
        std::memcpy(p->planes.plane[i] + size_t(y) * bytesPerLine, lineBuffer + size_t(i) * bytesPerLine, copyBytes);
      }
    } else {
      std::memcpy(p->planes.plane[0] + size_t(y) * bytesPerLine, lineBuffer, copyBytes);
    }
  }
  CloseByteSource(&source);
  return ok;
}

int ReadPcx(FILE* file, Picture* picture) {
  if (!ReadPcxData(file, picture)) {
    FreePcx(picture);
    return 0;
  }
  FreeLineBuffer();
  return 1;
}
