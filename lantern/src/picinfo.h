// picinfo: the five values that the Image Information window shows for a
// picture, as text.
#pragma once

#include "resio/picture.h"

struct PictureInfo {
  char type[16];     // "BMP", "PCX", ... or "Unknown"
  char size[32];     // "<width>x<height>"
  char depth[16];    // bits per pixel
  char planes[16];   // bit planes in use (1 for a BMP, which keeps packed rows)
  char palette[4];   // "Yes" or "No"
};

// The name shown for an image type code; "Unknown" for codes no reader makes.
const char* ImageTypeName(int imageType);

void DescribePicture(const Picture* picture, PictureInfo* info);
