// lanternicon: writes the program's icon (its ICO_LANTERN pixel table) as the
// PNG files of a desktop icon theme, OUT/<N>x<N>/apps/lantern.png for each
// size given, each pixel of the table becoming a block of pixels (or, below
// the table's size, every n-th pixel taken).
//
//   lanternicon OUT 16 32 48 ...
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lantern/src/resource.h"

namespace {

// Writes size * size RGBA pixels, top row first; `rgba` must hold size * size * 4 bytes. Returns
// false when the file cannot be opened, libpng reports an error or closing fails.
bool WritePng(const std::string& path, int size, const std::vector<uint8_t>& rgba) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png != nullptr && info != nullptr;
  // With no error handlers given, libpng reports a failure by jumping back to this setjmp, which
  // then returns non-zero and leads to the else branch. So the cleanup below runs on every path
  // once the file is open.
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(size), png_uint_32(size), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y) png_write_row(png, rgba.data() + size_t(y) * size_t(size) * 4);
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_write_struct(&png, &info);
  // Buffered data may reach the disk only at the close, so a full disk can show up first here.
  if (std::fclose(f) != 0) ok = false;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: lanternicon OUT SIZE...\n");
    return 2;
  }
  const win::IconTemplate& icon = lanternIcon;
  for (int i = 2; i < argc; ++i) {
    int size = std::atoi(argv[i]);
    // atoi gives 0 for text that is not a number, so the lower bound refuses that too. Sizes
    // earlier on the command line have been written by then.
    if (size < 1 || size > 1024) {
      std::fprintf(stderr, "lanternicon: bad size %s\n", argv[i]);
      return 2;
    }
    std::vector<uint8_t> rgba(size_t(size) * size_t(size) * 4);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        // Multiplying before dividing keeps the integer scaling exact. For a table 32 wide, size
        // 64 maps x = 0 and 1 to column 0, while size 16 maps x = 5 to column 10.
        uint32_t p = icon.pixels[size_t(y * icon.height / size) * size_t(icon.width) + size_t(x * icon.width / size)];
        uint8_t* out = &rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
        // The table holds 0xAARRGGBB and PNG wants red, green, blue, alpha: 0x80FF4000 becomes FF,
        // 40, 00, 80.
        out[0] = uint8_t(p >> 16);
        out[1] = uint8_t(p >> 8);
        out[2] = uint8_t(p);
        out[3] = uint8_t(p >> 24);
      }
    }
    std::string folder = std::string(argv[1]) + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    std::error_code ec;
    // The error_code form reports failure without throwing; a folder that already exists is no
    // error.
    std::filesystem::create_directories(folder, ec);
    if (ec || !WritePng(folder + "/lantern.png", size, rgba)) {
      std::fprintf(stderr, "lanternicon: cannot write %s/lantern.png\n", folder.c_str());
      return 1;
    }
  }
  return 0;
}
