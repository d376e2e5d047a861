// Fuzz target of the IFF ILBM reader: any bytes through ReadIff, and the
// bytes that look like IFF ILBM through LoadPicture (probe and dispatch) from
// a file; every pixel of a picture that loads is read back through its pixel
// reader.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "resio/loadiff.h"
#include "resio/loadimg.h"
#include "resio/pictops.h"

static volatile unsigned sink;  // keeps the reads

static void ReadEveryPixel(Picture* picture) {
  unsigned sum = 0;
  PixelRGB out;
  for (int y = 0; y < picture->height; y++)
    for (int x = 0; x < picture->width; x++)
      sum += unsigned(picture->readPixel(&out, picture, x, y)) + out.red + out.green + out.blue;
  sink = sum;
}

// A scratch folder of this process: the input file and the profile folder,
// so that LoadPicture reads no settings of the user's.
// Both are removed at exit. The folder is in memory where the host has a
// memory file system, so that the file written for every input costs no disk.
static char scratchFolder[] = "/dev/shm/iff_fuzz_XXXXXX";
static std::string scratchPath;

static void RemoveScratch() {
  std::remove(scratchPath.c_str());
  rmdir(scratchFolder);
}

static const std::string& ScratchFile() {
  if (scratchPath.empty()) {
    if (mkdtemp(scratchFolder) == nullptr) {
      std::strcpy(scratchFolder, "/tmp/iff_fuzz_XXXXXX");  // shorter than the first choice
      if (mkdtemp(scratchFolder) == nullptr) std::abort();
    }
    setenv("LANTERN_CONFIG_DIR", scratchFolder, 1);
    setenv("LANTERN_HOST", "headless", 1);
    setenv("LANTERN_DRIVE_C", scratchFolder, 1);  // where a JPEG conversion would put its file
    scratchPath = std::string(scratchFolder) + "/input.iff";
    std::atexit(RemoveScratch);
  }
  return scratchPath;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file) return 0;
  Picture picture;
  std::memset(&picture, 0, sizeof picture);
  if (ReadIff(file, &picture)) {
    ReadEveryPixel(&picture);
    FreeIff(&picture);
  }
  std::fclose(file);

  // The load dispatch for what its probe takes for IFF ILBM; the other
  // formats have fuzz targets of their own.
  if (size < 12 || std::memcmp(data, "FORM", 4) != 0 || std::memcmp(data + 8, "ILBM", 4) != 0) return 0;
  const std::string& path = ScratchFile();
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return 0;
  bool written = std::fwrite(data, 1, size, out) == size;
  if (std::fclose(out) != 0 || !written) return 0;
  if (Picture* loaded = LoadPicture(path.c_str())) {
    ReadEveryPixel(loaded);
    FreePicture(loaded);
  }
  return 0;
}
