// The body of the picture readers' fuzz targets: the input goes to a
// temporary file, the reader runs on it, every pixel of a picture that
// loads is read back through its pixel reader, and whatever the reader
// took must be released again (by the reader itself when it fails).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corvokit/corvokit.h"
#include "resio/pictops.h"

namespace reader_fuzz {

inline volatile unsigned sink;  // keeps the pixel reads

inline void Run(int (*reader)(FILE*, Picture*), void (*release)(Picture*), const uint8_t* data, size_t size) {
  FILE* file = std::tmpfile();
  if (file == nullptr) return;
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::rewind(file);
  size_t before = CvLiveBlocks();
  Picture picture;
  std::memset(&picture, 0, sizeof picture);
  if (reader(file, &picture)) {
    unsigned sum = 0;
    PixelRGB out;
    for (int y = 0; y < picture.height; y++)
      for (int x = 0; x < picture.width; x++) sum += unsigned(picture.readPixel(&out, &picture, x, y)) + out.red;
    sink = sum;
    release(&picture);
  } else if (picture.palette != nullptr || picture.rgbBuffer != nullptr || picture.pixels != nullptr ||
             picture.planes.plane[0] != nullptr) {
    std::abort();  // a failed reader must release what it took
  }
  if (CvLiveBlocks() != before) std::abort();
  std::fclose(file);
}

}  // namespace reader_fuzz
