// Fuzz target of the IFF ILBM reader: any bytes through ReadIff, and every
// pixel of a picture that loads read back through its pixel reader.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "resio/loadiff.h"
#include "resio/pictops.h"

static volatile unsigned sink;  // keeps the reads

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file) return 0;
  Picture picture;
  std::memset(&picture, 0, sizeof picture);
  if (ReadIff(file, &picture)) {
    unsigned sum = 0;
    PixelRGB out;
    for (int y = 0; y < picture.height; y++)
      for (int x = 0; x < picture.width; x++) sum += unsigned(picture.readPixel(&out, &picture, x, y)) + out.red;
    sink = sum;
    FreeIff(&picture);
  }
  std::fclose(file);
  return 0;
}
