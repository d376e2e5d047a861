// loadppm: binary PPM ("P6", red, green, blue a pixel) and PGM ("P5", one
// grey sample a pixel) files. Samples of one byte (maximum up to 255) or two
// big-endian bytes (maximum up to 65535) are scaled to 0-255 when the maximum
// is not 255. Header comments are not read: a "#" in the header fails.
#include "resio/loadppm.h"

#include <cstring>

#include "corvokit/corvokit.h"
#include "resio/pictops.h"

static const char kModule[] = "\\v3\\resio\\loadppm";

static inline bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

static int SkipBlanks(FILE* file) {
  int c;
  do {
    c = std::getc(file);
  } while (IsBlank(c));
  return c;
}

// A decimal number after optional blanks, ended by one blank, which is
// consumed; false for anything else (signs, comments, the end of the file)
// and above 65535.
static bool ReadNumber(FILE* file, long* value) {
  int c = SkipBlanks(file);
  if (c < '0' || c > '9') return false;
  long v = 0;
  while (c >= '0' && c <= '9') {
    v = v * 10 + (c - '0');
    if (v > 65535) return false;
    c = std::getc(file);
  }
  *value = v;
  return IsBlank(c);
}

// The magic token: "P6" or "P5", ended by a blank.
static int ReadMagic(FILE* file) {
  char token[3] = {};
  int c = SkipBlanks(file);
  for (int i = 0; i < 2; i++) {
    token[i] = char(c);
    c = std::getc(file);
  }
  if (!IsBlank(c)) return 0;
  if (std::strcmp(token, "P6") == 0) return 3;
  if (std::strcmp(token, "P5") == 0) return 1;
  return 0;
}

struct Scaler {
  long maxValue;
  uint8_t table[256];  // one-byte samples
};

static void InitScaler(Scaler* s, long maxValue) {
  s->maxValue = maxValue;
  for (long v = 0; v < 256; v++) {
    long scaled = maxValue == 255 ? v : (v * 255 + maxValue / 2) / maxValue;
    s->table[v] = uint8_t(scaled > 255 ? 255 : scaled);
  }
}

static inline uint8_t Scale16(const Scaler* s, const uint8_t* p) {
  long v = (long(p[0]) << 8) | p[1];
  long scaled = (v * 255 + s->maxValue / 2) / s->maxValue;
  return uint8_t(scaled > 255 ? 255 : scaled);
}

static void ConvertRow(const Scaler* s, const uint8_t* src, uint8_t* dst, int width, int channels, int sampleBytes) {
  if (sampleBytes == 1) {
    if (channels == 3 && s->maxValue == 255) {
      for (int x = 0; x < width; x++, src += 3, dst += 4) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
      }
    } else if (channels == 3) {
      for (int x = 0; x < width; x++, src += 3, dst += 4) {
        dst[0] = s->table[src[0]];
        dst[1] = s->table[src[1]];
        dst[2] = s->table[src[2]];
      }
    } else {
      for (int x = 0; x < width; x++, src++, dst += 4) dst[0] = dst[1] = dst[2] = s->table[src[0]];
    }
    return;
  }
  if (channels == 3) {
    for (int x = 0; x < width; x++, src += 6, dst += 4) {
      dst[0] = Scale16(s, src);
      dst[1] = Scale16(s, src + 2);
      dst[2] = Scale16(s, src + 4);
    }
  } else {
    for (int x = 0; x < width; x++, src += 2, dst += 4) dst[0] = dst[1] = dst[2] = Scale16(s, src);
  }
}

static int ReadPpmData(FILE* file, Picture* p, uint8_t** line, size_t* lineSize) {
  int channels = ReadMagic(file);
  if (channels == 0) return 0;
  long width = 0, height = 0, maxValue = 0;
  // The blank that ends the maximum is the one byte between the header and
  // the samples.
  if (!ReadNumber(file, &width) || !ReadNumber(file, &height) || !ReadNumber(file, &maxValue)) return 0;
  if (width == 0 || height == 0 || maxValue == 0) return 0;
  if (!FitsInt16(width) || !FitsInt16(height)) return 0;
  int sampleBytes = maxValue > 255 ? 2 : 1;
  size_t rowBytes = size_t(width) * size_t(channels) * size_t(sampleBytes);
  int64_t left = FileBytesLeft(file);
  if (left < int64_t(rowBytes) * height) return 0;

  p->width = int16_t(width);
  p->height = int16_t(height);
  p->depth = 24;
  if (!AllocRgbBuffer(p, kModule, __LINE__)) return 0;
  // Rows are read in blocks of about 256 KB.
  int blockRows = RowsPerBlock(rowBytes, int(height));
  *lineSize = rowBytes * size_t(blockRows);
  *line = static_cast<uint8_t*>(CvAlloc(kModule, __LINE__, *lineSize, 1));
  if (*line == nullptr) return 0;
  Scaler scaler;
  InitScaler(&scaler, maxValue);
  for (long y = 0; y < height; y += blockRows) {
    long rows = height - y < blockRows ? height - y : blockRows;
    if (!ReadExactly(file, *line, rowBytes * size_t(rows))) return 0;
    for (long r = 0; r < rows; r++) {
      ConvertRow(&scaler, *line + rowBytes * size_t(r), p->rgbBuffer + size_t(y + r) * size_t(width) * 4, int(width),
                 channels, sampleBytes);
    }
  }
  p->readPixel = ReadRgbBuffer;
  return 1;
}

int ReadPpm(FILE* file, Picture* picture) {
  uint8_t* line = nullptr;
  size_t lineSize = 0;
  int ok = ReadPpmData(file, picture, &line, &lineSize);
  if (line != nullptr) CvFree(kModule, __LINE__, line, lineSize);
  if (!ok) FreeRgbBuffer(picture);
  return ok;
}
