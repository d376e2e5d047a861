// picdump: loads a picture the way the program does (the search along the
// texture path, the probes, the readers) and writes every pixel that
// readPixel gives as a binary PPM file ("P6", maximum 255).
//
//   picdump [-i] INPUT [OUTPUT.ppm]
//
// With -i it prints the Image Information values first. Without an output
// name the PPM goes to standard output, unless -i is given. Exit status 0 on
// success, 1 when the picture cannot be loaded or written, 2 on bad usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lantern/src/picinfo.h"
#include "resio/loadimg.h"
#include "resio/pictops.h"

static int Usage() {
  std::fprintf(stderr, "usage: picdump [-i] INPUT [OUTPUT.ppm]\n");
  return 2;
}

static void PrintInfo(const Picture* picture) {
  PictureInfo info;
  DescribePicture(picture, &info);
  std::printf("Type: %s\nSize: %s\nBits/pixel: %s\nBit planes: %s\nPalette: %s\n", info.type, info.size, info.depth,
              info.planes, info.palette);
  std::fflush(stdout);
}

// Whole rows are gathered in one buffer of about 256 KB and written at once.
static bool WritePpm(Picture* picture, FILE* out) {
  int width = picture->width > 0 ? picture->width : 0;
  int height = picture->height > 0 ? picture->height : 0;
  std::setvbuf(out, nullptr, _IONBF, 0);  // the blocks go straight to the file
  if (std::fprintf(out, "P6\n%d %d\n255\n", width, height) < 0) return false;
  size_t rowBytes = size_t(width) * 3;
  if (rowBytes == 0 || height == 0) return std::fflush(out) == 0;
  size_t rowsPerBlock = (size_t(1) << 18) / rowBytes;
  if (rowsPerBlock == 0) rowsPerBlock = 1;
  if (rowsPerBlock > size_t(height)) rowsPerBlock = size_t(height);
  // One byte of slack: each pixel is copied as four bytes, the fourth being
  // overwritten by the next pixel.
  std::vector<unsigned char> block(rowsPerBlock * rowBytes + 1);
  PixelReader readPixel = picture->readPixel;
  PixelRGB c = {0, 0, 0, 0};
  for (int y = 0; y < height;) {
    unsigned char* p = block.data();
    int rows = 0;
    for (; rows < int(rowsPerBlock) && y < height; rows++, y++) {
      for (int x = 0; x < width; x++, p += 3) {
        readPixel(&c, picture, x, y);
        std::memcpy(p, &c, 4);
      }
    }
    size_t bytes = size_t(rows) * rowBytes;
    if (std::fwrite(block.data(), 1, bytes, out) != bytes) return false;
  }
  return std::fflush(out) == 0;
}

int main(int argc, char** argv) {
  bool info = false;
  int arg = 1;
  if (arg < argc && std::strcmp(argv[arg], "-i") == 0) {
    info = true;
    arg++;
  }
  if (arg >= argc || argc - arg > 2) return Usage();
  const char* input = argv[arg];
  const char* output = arg + 1 < argc ? argv[arg + 1] : nullptr;

  Picture* picture = LoadPicture(input);
  if (picture == nullptr) {
    std::fprintf(stderr, "Cannot load file %s\n", input);
    return 1;
  }
  if (info) PrintInfo(picture);
  int status = 0;
  if (output != nullptr || !info) {
    FILE* out = output != nullptr ? std::fopen(output, "wb") : stdout;
    if (out == nullptr) {
      std::fprintf(stderr, "Cannot open file for writing %s\n", output);
      status = 1;
    } else {
      if (!WritePpm(picture, out)) {
        std::fprintf(stderr, "File write error %s\n", output != nullptr ? output : "(standard output)");
        status = 1;
      }
      if (out != stdout && std::fclose(out) != 0) status = 1;
    }
  }
  FreePicture(picture);
  return status;
}
