// loadiff: the IFF ILBM picture front end.
#include "resio/loadiff.h"

#include <array>
#include <bit>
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

static int ReadIffRgb(PixelRGB* out, Picture* picture, int x, int y);

// Points the three component groups at planes 0, bits and 2 x bits.
static void SetComponentGroups(Picture* picture, int bits) {
  picture->componentBits = int16_t(bits);
  picture->componentShift = int16_t(8 - bits);
  picture->componentBase = int16_t(1 << (8 - bits));
  picture->redPlanes = &picture->planes.plane[0];
  picture->greenPlanes = &picture->planes.plane[bits];
  picture->bluePlanes = &picture->planes.plane[2 * bits];
  picture->readPixel = ReadIffRgb;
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

// The pixel reader of IFF true-colour and expanded HAM pictures. It gives
// exactly the colours of ReadPlanarRgb (plane i of a group carries bit
// componentShift + i of its component), but decodes a whole byte column,
// eight pixels, at once: pictures are read pixel after pixel along their
// rows, and the eight pixels of a column share their plane bytes, so each
// column is decoded once and kept until another one is asked for.
//
// The planes of a loaded picture never change, and ReadIff forgets the kept
// column at every load, so a picture that takes the place of a freed one is
// never served the old picture's colours.
static struct {
  const Picture* picture;
  int y;
  int x;  // the column's first pixel
  uint8_t red[8], green[8], blue[8];
} column;

static void ForgetColumn() { column.picture = nullptr; }

static void DecodeGroup(uint8_t* const* planes, int bits, int weight, size_t offset, uint8_t* out) {
  uint64_t lanes = 0;
  for (int i = 0; i < bits; i++) lanes |= spread[planes[i][offset]] << i;
  lanes <<= weight;  // lane values stay below 256: bits + weight is 8
  for (int k = 0; k < 8; k++) out[k] = uint8_t(lanes >> (8 * k));
}

static void DecodeColumn(Picture* picture, int x, int y) {
  const int bits = picture->componentBits;
  if (bits >= 1 && bits <= 8) {
    const size_t offset = size_t(picture->planes.bytesPerRow) * size_t(y) + size_t(x >> 3);
    DecodeGroup(picture->redPlanes, bits, picture->componentShift, offset, column.red);
    DecodeGroup(picture->greenPlanes, bits, picture->componentShift, offset, column.green);
    DecodeGroup(picture->bluePlanes, bits, picture->componentShift, offset, column.blue);
  } else {  // no component bits: black
    std::memset(column.red, 0, 8);
    std::memset(column.green, 0, 8);
    std::memset(column.blue, 0, 8);
  }
  column.picture = picture;
  column.y = y;
  column.x = x & ~7;
}

static int ReadIffRgb(PixelRGB* out, Picture* picture, int x, int y) {
  if (column.picture != picture || column.y != y || column.x != (x & ~7)) DecodeColumn(picture, x, y);
  const int k = x & 7;
  out->red = column.red[k];
  out->green = column.green[k];
  out->blue = column.blue[k];
  out->spare = 0;
  return 1;
}

// The word whose lane k (bits 8k to 8k + 7) is bytes[k].
static inline uint64_t Lanes(const uint8_t* bytes) {
  uint64_t word;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, bytes, 8);
  } else {
    word = 0;
    for (int k = 0; k < 8; k++) word |= uint64_t(bytes[k]) << (8 * k);
  }
  return word;
}

// Transposes the 8 x 8 bit matrix held in a word (row r in lane r, column c
// in bit c of the lane): afterwards lane c holds column c, row r in its bit r.
static inline uint64_t TransposeBits(uint64_t x) {
  uint64_t t;
  t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
  x = x ^ t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
  x = x ^ t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
  x = x ^ t ^ (t << 28);
  return x;
}

// What one HAM index does to the running colour, which is kept packed as
// red | green << 8 | blue << 16: colour = (colour & keep) | value. An index
// with no control bit set keeps nothing and sets its palette colour (black
// past the palette); the others keep two components and set their data bits
// in the third: blue (only the lower control bit), red (only the upper) or
// green (both).
struct HamStep {
  uint32_t keep;
  uint32_t value;
};

// Expands the rows of a HAM picture of D planes into three groups of D - 2
// planes, in place: the group planes follow each other from `base`, and the
// first D of them are the source planes. It works one byte column (eight pixels) at a time: the
// column's D source bytes are all read before its group bytes are written,
// and a group byte of plane q lies exactly where the source byte of plane q
// for the same column was, so nothing is overwritten before it is used.
template <int D>
static void ExpandHamRows(const HamStep* steps, uint8_t* const base, const size_t planeSize, int rows, int bytesPerRow,
                          int width) {
  constexpr int bits = D - 2;
  // Plane q starts at base + q * planeSize. Addressing every plane from the
  // one base keeps the plane addresses out of memory that the byte stores
  // could alias, so they are not read again after every store.
  const int columns = (width + 7) / 8;
  // In the last column the pixels past the width stay 0 (pixel k is bit 7 - k).
  const uint8_t lastKeep = uint8_t(0xFF << ((8 - (width & 7)) & 7));
  for (int y = 0; y < rows; y++) {
    const size_t row = size_t(y) * size_t(bytesPerRow);
    uint32_t color = steps[0].value;
    for (int column = 0; column < columns; column++) {
      uint8_t* const at = base + row + size_t(column);
      uint64_t low = 0, high = 0;
      for (int p = 0; p < D && p < 8; p++) low |= spread[at[size_t(p) * planeSize]] << p;
      for (int p = 8; p < D; p++) high |= spread[at[size_t(p) * planeSize]] << (p - 8);
      // The components of pixel k go to row 7 - k of a bit matrix, so that
      // after the transposition lane i is the plane byte of bit i.
      uint8_t reds[8], greens[8], blues[8];
      for (int k = 0; k < 8; k++) {
        uint32_t v = uint32_t(low >> (8 * k)) & 0xFF;
        if constexpr (D > 8) v |= (uint32_t(high >> (8 * k)) & 0xFF) << 8;
        color = (color & steps[v].keep) | steps[v].value;
        reds[7 - k] = uint8_t(color);
        greens[7 - k] = uint8_t(color >> 8);
        blues[7 - k] = uint8_t(color >> 16);
      }
      const uint64_t r = TransposeBits(Lanes(reds));
      const uint64_t g = TransposeBits(Lanes(greens));
      const uint64_t b = TransposeBits(Lanes(blues));
      const uint8_t keep = column == columns - 1 ? lastKeep : 0xFF;
      for (int i = 0; i < bits; i++) {
        at[size_t(i) * planeSize] = uint8_t(r >> (8 * i)) & keep;
        at[size_t(bits + i) * planeSize] = uint8_t(g >> (8 * i)) & keep;
        at[size_t(2 * bits + i) * planeSize] = uint8_t(b >> (8 * i)) & keep;
      }
    }
    for (int column = columns; column < bytesPerRow; column++)
      for (int q = 0; q < 3 * bits; q++) base[size_t(q) * planeSize + row + size_t(column)] = 0;
  }
}

// Expands a HAM picture of d planes to three groups of d - 2 planes. The
// BODY was decoded into a block that already has room for the groups
// (ReadIlbmForm takes it that large), so the expansion needs no second copy.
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

  HamStep steps[1 << 10];
  const int shift = 8 - bits;
  const uint32_t lower = 1u << (d - 2), dataMask = lower - 1;
  for (uint32_t v = 0; v < (1u << d); v++) {
    const uint32_t data = v & dataMask;
    switch (v >> (d - 2)) {
      case 0:
        steps[v].keep = 0;
        steps[v].value = 0;
        if (v < uint32_t(picture->paletteCount)) {
          const PaletteEntry& e = picture->palette[v];
          steps[v].value = uint32_t(e.red >> shift) | uint32_t(e.green >> shift) << 8 | uint32_t(e.blue >> shift) << 16;
        }
        break;
      case 1:
        steps[v] = {0x00FFFF, data << 16};
        break;
      case 2:
        steps[v] = {0xFFFF00, data};
        break;
      default:
        steps[v] = {0xFF00FF, data << 8};
        break;
    }
  }

  uint8_t* const base = set->plane[0];
  const int rows = set->rows, stride = set->bytesPerRow, width = picture->width;
  switch (d) {
    case 3: ExpandHamRows<3>(steps, base, planeSize, rows, stride, width); break;
    case 4: ExpandHamRows<4>(steps, base, planeSize, rows, stride, width); break;
    case 5: ExpandHamRows<5>(steps, base, planeSize, rows, stride, width); break;
    case 6: ExpandHamRows<6>(steps, base, planeSize, rows, stride, width); break;
    case 7: ExpandHamRows<7>(steps, base, planeSize, rows, stride, width); break;
    case 8: ExpandHamRows<8>(steps, base, planeSize, rows, stride, width); break;
    case 9: ExpandHamRows<9>(steps, base, planeSize, rows, stride, width); break;
    default: ExpandHamRows<10>(steps, base, planeSize, rows, stride, width); break;
  }

  for (int q = 0; q < groupPlanes; q++) set->plane[q] = base + size_t(q) * planeSize;
  set->planeCount = uint8_t(groupPlanes);
  FreePalette(picture);
  picture->palette = nullptr;
  picture->paletteCount = 0;
  SetComponentGroups(picture, bits);
  return 1;
}

int ReadIff(FILE* file, Picture* picture) {
  ForgetColumn();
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
