// loadtga: uncompressed true-colour Targa files, 24 or 32 bits per pixel,
// with both origin bits of the image descriptor honoured.
#include "resio/loadtga.h"

#include "corvokit/corvokit.h"
#include "resio/pictops.h"

static const char kModule[] = "\\v3\\resio\\loadtga";

void FreeTga(Picture* picture) { FreeRgbBuffer(picture); }

// Stored rows are read in blocks of `blockRows` rows through `block`.
static int ReadTgaRows(FILE* file, Picture* p, uint8_t* block, int blockRows, int bytesPerPixel, bool rightToLeft,
                       bool topDown) {
  int width = p->width, height = p->height;
  if (width == 0) return 1;  // rows without pixels: nothing to read or store
  size_t lineBytes = size_t(width) * size_t(bytesPerPixel);
  for (int k = 0; k < height; k += blockRows) {
    int rows = height - k < blockRows ? height - k : blockRows;
    if (!ReadExactly(file, block, lineBytes * size_t(rows))) return 0;
    for (int r = 0; r < rows; r++) {
      int row = topDown ? k + r : height - 1 - (k + r);
      uint8_t* dst = p->rgbBuffer + size_t(row) * size_t(width) * 4;
      const uint8_t* src = block + lineBytes * size_t(r);
      int step = 4;
      if (rightToLeft) {
        dst += size_t(width - 1) * 4;
        step = -4;
      }
      for (int x = 0; x < width; x++, src += bytesPerPixel, dst += step) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
      }
    }
  }
  return 1;
}

static int ReadTgaData(FILE* file, Picture* p, uint8_t** line, size_t* lineSize) {
  uint8_t h[18];
  if (!ReadExactly(file, h, 18)) return 0;
  if (h[0] != 0 || h[1] != 0 || h[2] != 2 || (h[16] != 24 && h[16] != 32)) return 0;
  int bytesPerPixel = h[16] / 8;
  bool rightToLeft = (h[17] & 0x10) != 0;
  bool topDown = (h[17] & 0x20) != 0;
  int width = GetLe16(h + 12), height = GetLe16(h + 14);
  // Sizes above what the record holds fail; so does a file shorter than
  // its rows, before the buffer is taken.
  if (!FitsInt16(width) || !FitsInt16(height)) return 0;
  int64_t left = FileBytesLeft(file);
  if (left < int64_t(width) * height * bytesPerPixel) return 0;
  p->width = int16_t(width);
  p->height = int16_t(height);
  p->depth = 24;
  if (!AllocRgbBuffer(p, kModule, __LINE__)) return 0;
  size_t lineBytes = width > 0 ? size_t(width) * size_t(bytesPerPixel) : 1;
  int blockRows = RowsPerBlock(lineBytes, height);
  *lineSize = lineBytes * size_t(blockRows);
  *line = static_cast<uint8_t*>(CvAlloc(kModule, __LINE__, *lineSize, 1));
  if (*line == nullptr) return 0;
  if (!ReadTgaRows(file, p, *line, blockRows, bytesPerPixel, rightToLeft, topDown)) return 0;
  p->readPixel = ReadRgbBuffer;
  return 1;
}

int ReadTga(FILE* file, Picture* picture) {
  uint8_t* line = nullptr;
  size_t lineSize = 0;
  int ok = ReadTgaData(file, picture, &line, &lineSize);
  if (line != nullptr) CvFree(kModule, __LINE__, line, lineSize);
  if (!ok) FreeTga(picture);
  return ok;
}
