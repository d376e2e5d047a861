// The Image Information values of a picture.
#include "lantern/src/picinfo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The codes outside the known set sit in the gap between 1 and 3, just past 101, at zero and below
// zero. Each must come out as "Unknown", so the lookup has to cover every value of the field.
TEST(PictureInfo, TypeNames) {
  struct Case {
    int code;
    const char* name;
  } cases[] = {{1, "IFF"}, {3, "TGA"}, {4, "BMP"}, {5, "TIFF"}, {6, "JPEG"}, {7, "PPM"},
               {100, "GIF"}, {101, "PCX"}, {0, "Unknown"}, {2, "Unknown"}, {102, "Unknown"}, {-1, "Unknown"}};
  for (const Case& c : cases) {
    Picture p{};
    p.imageType = c.code;
    PictureInfo info;
    DescribePicture(&p, &info);
    EXPECT_STREQ(info.type, c.name) << c.code;
  }
}

TEST(PictureInfo, SizeDepthAndPalette) {
  Picture p{};
  p.width = 4;
  p.height = 3;
  p.depth = 8;
  // The entries stay all zero, and the answer is still "Yes": the pointer being set decides it,
  // not the colours.
  PaletteEntry entries[2] = {};
  p.palette = entries;
  PictureInfo info;
  DescribePicture(&p, &info);
  EXPECT_STREQ(info.size, "4x3");
  EXPECT_STREQ(info.depth, "8");
  EXPECT_STREQ(info.palette, "Yes");
  p.palette = nullptr;
  // 32767 is the largest signed 16-bit value. The text "32767x32767" takes 11 characters and a
  // terminator, so the size field needs at least 12 bytes.
  p.width = 32767;
  p.height = 32767;
  DescribePicture(&p, &info);
  EXPECT_STREQ(info.size, "32767x32767");
  EXPECT_STREQ(info.palette, "No");
}

TEST(PictureInfo, PlanesAreCountedUpToTheFirstEmptyEntry) {
  // Only the address matters, as a non-null entry; the byte is never set.
  uint8_t block[1];
  struct Case {
    int type, filled;  // the first `filled` entries are set
    bool gapThenMore;  // entry filled + 1 is set too
    const char* shown;
  } cases[] = {
      {IMAGE_IFF, 5, false, "5"}, {IMAGE_IFF, 3, true, "3"}, {IMAGE_IFF, 32, false, "32"},
      {IMAGE_BMP, 0, false, "1"}, {IMAGE_TGA, 0, false, "0"}, {IMAGE_PCX, 4, false, "4"},
  };
  for (const Case& c : cases) {
    Picture p{};
    p.imageType = c.type;
    for (int i = 0; i < c.filled; i++) p.planes.plane[i] = block;
    // With 3 filled, entry 3 stays null and entry 4 is set, and the count must still stop at 3.
    if (c.gapThenMore) p.planes.plane[c.filled + 1] = block;
    PictureInfo info;
    DescribePicture(&p, &info);
    EXPECT_STREQ(info.planes, c.shown) << c.type << " " << c.filled;
  }
}

}  // namespace
