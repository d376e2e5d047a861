// loadiff: the IFF ILBM picture front end.
#include "resio/loadiff.h"

#include <array>
#include <cstring>

#include "platform/win.h"
#include "resio/pictops.h"
#include "resio/readpict.h"

using namespace win;

static const char SOURCE_PATH[] = "\\v3\\resio\\loadiff";

int ReadIffPicture(FILE* file, Picture* picture) {
  IlbmState state;
  std::memset(&state, 0, sizeof state);
  state.picture = picture;
  if (IffReadFile(file, &state) != IFF_DONE) return 0;

  picture->formatMode = state.camg;
  if (state.colorCount != 0) {
    if (!AllocPalette(picture, state.colorCount, SOURCE_PATH, __LINE__)) return 0;
    std::memcpy(picture->palette, state.colors, size_t(state.colorCount) * sizeof(PaletteEntry));
  }

  const bool hires = (state.camg & CAMG_HIRES) != 0;
  const bool lace = (state.camg & CAMG_LACE) != 0;
  if (hires && !lace)
    picture->aspect = 2.0;
  else if (lace && !hires)
    picture->aspect = 0.5;
  else
    picture->aspect = 1.0;
  return 1;
}

void FreeIff(Picture* picture) {
  FreePalette(picture);
  picture->palette = nullptr;
  picture->paletteCount = 0;
  FreePlaneSet(&picture->planes);
}

// Points the three component groups at planes 0, bits and 2 x bits.
static void SetComponentGroups(Picture* picture, int bits) {
  picture->componentBits = int16_t(bits);
  picture->componentShift = int16_t(8 - bits);
  picture->componentBase = int16_t(1 << (8 - bits));
  picture->redPlanes = &picture->planes.plane[0];
  picture->greenPlanes = &picture->planes.plane[bits];
  picture->bluePlanes = &picture->planes.plane[2 * bits];
  picture->readPixel = ReadPlanarRgb;
}

// spread[b]: byte k of the result is bit 7 - k of b, i.e. pixel k of a plane
// byte (leftmost pixel first) in lane k.
static constexpr std::array<uint64_t, 256> spread = [] {
  std::array<uint64_t, 256> t{};
  for (int b = 0; b < 256; b++)
    for (int k = 0; k < 8; k++)
      if (b & (0x80 >> k)) t[size_t(b)] |= uint64_t(1) << (8 * k);
  return t;
}();

// The plane byte made of bit `bit` of each of the eight lanes: lane k becomes
// bit 7 - k, the inverse of spread.
static inline uint8_t CollectBit(uint64_t lanes, int bit) {
  return uint8_t((((lanes >> bit) & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56);
}

// Expands a HAM picture of d planes to three groups of d - 2 planes.
//
// The BODY was decoded into a block that already has room for the groups
// (ReadIlbmForm takes it that large), so the expansion works in place, one
// byte column (eight pixels) at a time: the column's d source bytes are all
// read before its group bytes are written, and a group byte of plane q lies
// exactly where the source byte of plane q for the same column was, so
// nothing is overwritten before it is used.
//
// Per row the running colour starts as palette entry 0; a pixel with no
// control bit set takes the palette entry it names (black when the palette is
// shorter), the others modify blue (only the lower control bit), red (only the
// upper) or green (both) with their data bits.
static int ExpandHam(Picture* picture) {
  PlaneSet* set = &picture->planes;
  const int d = picture->depth;
  if (d < 3 || d > 10 || set->planeCount != d || !set->plane[0]) return 0;
  const int bits = d - 2;
  const int groupPlanes = 3 * bits;
  const size_t planeSize = size_t(set->bytesPerRow) * size_t(set->rows);
  if (GlobalSize(GlobalHandle(set->plane[0])) < planeSize * size_t(groupPlanes)) return 0;

  PaletteEntry colors[256];
  const int count = picture->paletteCount;
  const int shift = 8 - bits;
  for (int i = 0; i < count && i < 256; i++) {
    colors[i].red = uint8_t(picture->palette[i].red >> shift);
    colors[i].green = uint8_t(picture->palette[i].green >> shift);
    colors[i].blue = uint8_t(picture->palette[i].blue >> shift);
  }

  const uint32_t upper = 1u << (d - 1);
  const uint32_t lower = upper >> 1;
  const uint32_t dataMask = lower - 1;
  uint8_t* base = set->plane[0];
  uint8_t* plane[MAX_PLANES];
  for (int q = 0; q < groupPlanes; q++) plane[q] = base + size_t(q) * planeSize;

  const int width = picture->width;
  const int columns = (width + 7) / 8;
  const int lowPlanes = d < 8 ? d : 8;
  const uint64_t lastKeep = (width & 7) ? (uint64_t(1) << (8 * (width & 7))) - 1 : ~uint64_t(0);

  for (int y = 0; y < set->rows; y++) {
    const size_t row = size_t(y) * set->bytesPerRow;
    uint32_t red = colors[0].red, green = colors[0].green, blue = colors[0].blue;
    for (int column = 0; column < columns; column++) {
      const size_t at = row + size_t(column);
      uint64_t low = 0, high = 0;
      for (int p = 0; p < lowPlanes; p++) low |= spread[plane[p][at]] << p;
      for (int p = 8; p < d; p++) high |= spread[plane[p][at]] << (p - 8);
      uint64_t reds = 0, greens = 0, blues = 0;
      for (int k = 0; k < 8; k++) {
        const uint32_t v = uint32_t((low >> (8 * k)) & 0xFF) | uint32_t((high >> (8 * k)) & 0xFF) << 8;
        switch (v & (upper | lower)) {
          case 0:
            if (v < uint32_t(count)) {
              red = colors[v].red;
              green = colors[v].green;
              blue = colors[v].blue;
            } else {
              red = green = blue = 0;
            }
            break;
          default:
            if ((v & (upper | lower)) == lower)
              blue = v & dataMask;
            else if ((v & (upper | lower)) == upper)
              red = v & dataMask;
            else
              green = v & dataMask;
            break;
        }
        reds |= uint64_t(red) << (8 * k);
        greens |= uint64_t(green) << (8 * k);
        blues |= uint64_t(blue) << (8 * k);
      }
      if (column == columns - 1) {  // the pixels past the width stay 0
        reds &= lastKeep;
        greens &= lastKeep;
        blues &= lastKeep;
      }
      for (int i = 0; i < bits; i++) {
        plane[i][at] = CollectBit(reds, i);
        plane[bits + i][at] = CollectBit(greens, i);
        plane[2 * bits + i][at] = CollectBit(blues, i);
      }
    }
    for (int column = columns; column < set->bytesPerRow; column++)
      for (int q = 0; q < groupPlanes; q++) plane[q][row + size_t(column)] = 0;
  }

  for (int q = 0; q < groupPlanes; q++) set->plane[q] = plane[q];
  set->planeCount = uint8_t(groupPlanes);
  FreePalette(picture);
  picture->palette = nullptr;
  picture->paletteCount = 0;
  SetComponentGroups(picture, bits);
  return 1;
}

int ReadIff(FILE* file, Picture* picture) {
  if (!ReadIffPicture(file, picture)) {
    FreeIff(picture);
    return 0;
  }
  if (picture->paletteCount == 0) {
    // Planar true colour, red planes first. Beyond 26 planes a group would
    // need more than 8 bits; such files (32 planes: red, green, blue and an
    // alpha group) are read as 8 planes per component.
    int bits = picture->depth / 3;
    if (bits > 8) bits = 8;
    SetComponentGroups(picture, bits);
    return 1;
  }
  if (!(picture->formatMode & CAMG_HAM)) {
    picture->readPixel = (picture->formatMode & CAMG_HALFBRITE) ? ReadPlanarHalfBrite : ReadPlanarIndex;
    return 1;
  }
  if (!ExpandHam(picture)) {
    FreeIff(picture);
    return 0;
  }
  return 1;
}
