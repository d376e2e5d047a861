// loadimg: the load dispatch. The probes run in a fixed order (IFF, BMP,
// PCX, TIFF, TGA, PPM, JPEG) and the first that matches chooses the reader.
#include "resio/loadimg.h"

#include <cstdio>
#include <cstring>

#include "corvokit/corvokit.h"
#include "exec/file.h"
#include "lantern/src/jpegconv.h"
#include "platform/win.h"
#include "resio/loadbmp.h"
#include "resio/loadiff.h"
#include "resio/loadpcx.h"
#include "resio/loadppm.h"
#include "resio/loadtga.h"
#include "resio/loadtiff.h"
#include "resio/pictops.h"
#include "resio/probes.h"

using namespace win;

static const char kModule[] = "\\v3\\resio\\loadimg";

// The JPEG route: the file is converted to a temporary PPM file, which the
// PPM reader then loads. `*file` is the open input (the route closes it and
// sets it to null when it does); `foundPath` is the path the search opened.
// Returns 1 when the picture was read.
//
// The temporary file is created new and exclusively (never a file or link
// that is already there), readable by its owner only, with a unique name: in
// the Base folder of corvo.ini when it names one and a file can be made
// there, else in the platform's temporary folder. It is removed whatever
// became of the conversion and of the read.
static int MakeJpegTempFile(char* path) {
  char base[128];
  GetPrivateProfileStringA("Paths", "Base", "", base, sizeof base, "corvo.ini");
  if (base[0] != '\0' && GetTempFileNameA(base, "jpg", 0, path) != 0) return 1;
  char folder[MAX_PATH];
  DWORD length = GetTempPathA(sizeof folder, folder);
  if (length == 0 || length >= sizeof folder) return 0;
  return GetTempFileNameA(folder, "jpg", 0, path) != 0;
}

static int LoadJpegPicture(FILE** file, Picture* picture, const char* foundPath) {
  // The converter opens the file itself, by the path the search found.
  std::fclose(*file);
  *file = nullptr;

  // The converter's argument vector. A name beginning with "-" would be
  // taken for a switch, so it is handed over as "./-name".
  static char program[] = "Corvo";
  static char input[sizeof(PathSearch::searchPath) + 2];
  static char output[MAX_PATH];
  static char* argv[] = {program, input, output, nullptr};
  std::snprintf(input, sizeof input, "%s%s", foundPath[0] == '-' ? "./" : "", foundPath);
  if (!MakeJpegTempFile(output)) return 0;

  int ok = 0;
  if (ConvertJpeg(3, argv) == 0) {
    FILE* ppm = win::fopen(output, "rb");
    if (ppm != nullptr) {
      ok = ReadPpm(ppm, picture);
      std::fclose(ppm);
    }
  }
  win::remove(output);
  return ok;
}

Picture* LoadPicture(const char* name) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  // The record keeps the name with its terminator in 256 bytes; a longer
  // name is refused rather than cut.
  if (std::strlen(name) >= sizeof(Picture::fileName)) return nullptr;

  char searchList[128];
  GetPrivateProfileStringA("Paths", "TexturesPaths", ".\\textures;.\\bumpmaps;.\\matprev", searchList,
                           sizeof searchList, "corvo.ini");
  PathSearch search;
  std::memset(&search, 0, sizeof search);
  FILE* file = OpenOnPathList(searchList, name, "rb", &search);
  if (file == nullptr) return nullptr;

  Picture* picture = static_cast<Picture*>(CvAlloc(kModule, __LINE__, sizeof(Picture), 1));
  if (picture == nullptr) {
    std::fclose(file);
    return nullptr;
  }
  std::strcpy(picture->fileName, name);

  int ok = 0;
  int32_t type = 0;
  if (IsIffFile(file)) {
    ok = ReadIff(file, picture), type = IMAGE_IFF;
  } else if (IsBmpFile(file)) {
    ok = ReadBmp(file, picture), type = IMAGE_BMP;
  } else if (IsPcxFile(file)) {
    ok = ReadPcx(file, picture), type = IMAGE_PCX;
  } else if (IsTiffFile(file)) {
    ok = ReadTiff(file, picture), type = IMAGE_TIFF;
  } else if (IsTgaFile(file)) {
    ok = ReadTga(file, picture), type = IMAGE_TGA;
  } else if (IsPpmFile(file)) {
    ok = ReadPpm(file, picture), type = IMAGE_PPM;
  } else if (IsJpegFile(file)) {
    ok = LoadJpegPicture(&file, picture, search.searchPath), type = IMAGE_PPM;
  }

  if (file != nullptr) std::fclose(file);
  if (!ok) {
    // The reader has released what it allocated; only the record is left.
    CvFree(kModule, __LINE__, picture, sizeof(Picture));
    return nullptr;
  }
  picture->imageType = type;
  return picture;
}
