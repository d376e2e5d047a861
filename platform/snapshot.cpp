// Snapshots: what a viewer sees of a window, written as PNG (libpng) or as
// binary PPM ("P6"), chosen by the file's extension (.png; .ppm or .pnm),
// without regard to case. Any other extension is refused. A partly written
// file is removed.
#include <png.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/display.h"

namespace win::internal {
namespace {

std::string LowerExtension(const std::string& path) {
  size_t dot = path.rfind('.');
  size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

bool WritePpm(FILE* f, int width, int height, const std::vector<uint8_t>& rgb) {
  if (std::fprintf(f, "P6\n%d %d\n255\n", width, height) < 0) return false;
  return rgb.empty() || std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
}

bool WritePng(FILE* f, int width, int height, const std::vector<uint8_t>& rgb) {
  if (width <= 0 || height <= 0) return false;  // PNG has no empty pictures
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    rows[size_t(y)] = const_cast<png_bytep>(rgb.data() + size_t(y) * size_t(width) * 3);
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WriteWindowSnapshot(HWND hwnd, const std::string& hostPath) {
  std::string ext = LowerExtension(hostPath);
  bool png = ext == "png";
  if (!png && ext != "ppm" && ext != "pnm") return false;
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  if (!ReadWindowPixels(hwnd, &width, &height, &rgb)) return false;
  if (png && (width <= 0 || height <= 0)) return false;
  FILE* f = std::fopen(hostPath.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = png ? WritePng(f, width, height, rgb) : WritePpm(f, width, height, rgb);
  if (std::fclose(f) != 0) ok = false;
  if (!ok) std::remove(hostPath.c_str());
  return ok;
}

}  // namespace win::internal
