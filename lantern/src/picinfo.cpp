// picinfo: the Image Information values of a picture.
#include "lantern/src/picinfo.h"

#include <cstdio>

// Turns a picture's fields into the short texts of PictureInfo: DescribePicture names the type
// code through ImageTypeName and prints each value with snprintf, which cuts a text that would
// overrun its buffer.
const char* ImageTypeName(int imageType) {
  switch (imageType) {
    case IMAGE_IFF: return "IFF";
    case IMAGE_TGA: return "TGA";
    case IMAGE_BMP: return "BMP";
    case IMAGE_TIFF: return "TIFF";
    case IMAGE_JPEG: return "JPEG";
    case IMAGE_PPM: return "PPM";
    case IMAGE_GIF: return "GIF";
    case IMAGE_PCX: return "PCX";
    default: return "Unknown";
  }
}

void DescribePicture(const Picture* picture, PictureInfo* info) {
  std::snprintf(info->type, sizeof info->type, "%s", ImageTypeName(picture->imageType));
  std::snprintf(info->size, sizeof info->size, "%dx%d", picture->width, picture->height);
  std::snprintf(info->depth, sizeof info->depth, "%d", picture->depth);
  // The planes in use are the non-null entries from the first one on.
  int planes = 0;
  while (planes < MAX_PLANES && picture->planes.plane[planes] != nullptr) planes++;
  // The count stops at the first null entry, so three pointers and then a null give 3. A BMP
  // without plane pointers would count 0 and shows 1 instead; other types keep the 0.
  if (planes == 0 && picture->imageType == IMAGE_BMP) planes = 1;
  std::snprintf(info->planes, sizeof info->planes, "%d", planes);
  std::snprintf(info->palette, sizeof info->palette, "%s", picture->palette != nullptr ? "Yes" : "No");
}
