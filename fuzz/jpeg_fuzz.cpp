// The whole JPEG route on arbitrary bytes: LoadPicture on a file that starts
// with 0xFF converts it to a temporary PPM file and reads that back. Every
// input loads or fails; every pixel of a loaded picture is read back; no
// object-runtime block stays allocated and no temporary file stays behind.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "corvokit/corvokit.h"
#include "resio/loadimg.h"
#include "resio/pictops.h"

// libjpeg defines TRUE and FALSE as macros: after the program's headers.
#include <csetjmp>
#include <jpeglib.h>

namespace {

// Inputs whose header claims a picture larger than this are passed over:
// they are valid (the library pads a picture that its data does not fill)
// but cost seconds each, which only slows the search.
constexpr unsigned long long kMaxPixels = 1ull << 16;

std::string temporaryFolder;

void SetUpOnce() {
  const char* base = std::getenv("TMPDIR");
  std::string root = std::string(base && *base ? base : "/tmp") + "/jpeg-fuzz-XXXXXX";
  if (mkdtemp(root.data()) == nullptr) std::abort();
  std::filesystem::create_directories(root + "/config");
  std::filesystem::create_directories(root + "/tmp");
  std::filesystem::create_directories(root + "/in");
  setenv("LANTERN_HOST", "headless", 1);
  setenv("LANTERN_CONFIG_DIR", (root + "/config").c_str(), 1);  // no corvo.ini: no Base folder
  setenv("TMPDIR", (root + "/tmp").c_str(), 1);
  temporaryFolder = root + "/tmp";
  static std::string removeAtExit;
  removeAtExit = root;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(removeAtExit, ec);
  });
}

struct HeaderErrors {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

void HeaderExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<HeaderErrors*>(cinfo->err)->jump, 1); }
void HeaderQuiet(j_common_ptr, int) {}

jpeg_decompress_struct headerInfo;
HeaderErrors headerErrors;

// True when the library reads a header claiming more than kMaxPixels pixels.
bool ClaimsHugePicture(const uint8_t* data, size_t size) {
  headerInfo.err = jpeg_std_error(&headerErrors.pub);
  headerErrors.pub.error_exit = HeaderExit;
  headerErrors.pub.emit_message = HeaderQuiet;
  volatile bool huge = false;
  if (setjmp(headerErrors.jump) == 0) {
    jpeg_create_decompress(&headerInfo);
    jpeg_mem_src(&headerInfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&headerInfo, TRUE);
    huge = (unsigned long long)headerInfo.image_width * headerInfo.image_height > kMaxPixels;
  }
  jpeg_destroy_decompress(&headerInfo);
  return huge;
}

volatile unsigned sink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (SetUpOnce(), true);
  (void)ready;
  if (size == 0 || data[0] != 0xFF) return 0;  // the other readers have targets of their own
  if (ClaimsHugePicture(data, size)) return 0;

  static const std::string input = temporaryFolder + "/../in/picture.jpg";
  FILE* f = std::fopen(input.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  size_t before = CvLiveBlocks();
  if (Picture* picture = LoadPicture(input.c_str())) {
    unsigned sum = 0;
    PixelRGB out;
    for (int y = 0; y < picture->height; y++)
      for (int x = 0; x < picture->width; x++) sum += unsigned(picture->readPixel(&out, picture, x, y)) + out.green;
    sink = sum;
    FreePicture(picture);
  }
  if (CvLiveBlocks() != before) std::abort();
  if (!std::filesystem::is_empty(temporaryFolder)) std::abort();  // a temporary file left behind
  return 0;
}
