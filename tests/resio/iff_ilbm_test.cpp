// ILBM pictures through ReadIff: the three picture kinds, the palette, the
// mode word and aspect, and what a failure leaves behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "corvokit/corvokit.h"
#include "platform/faults.h"
#include "resio/loadiff.h"
#include "resio/loadimg.h"
#include "resio/pictops.h"
#include "resio/readpict.h"
#include "tests/common/testenv.h"
#include "tests/fixtures/iffwriter.h"

using namespace iffwriter;

namespace {

// Holds one picture record that Load reuses, and checks around each test that the object runtime
// has as many live blocks after it as before.
class IffPicture : public ::testing::Test {
 protected:
  void SetUp() override { liveBlocks = CvLiveBlocks(); }
  // The picture is released before the count, or its own blocks would look like a leak. The faults
  // are disarmed so that one which did not fire cannot reach the next test.
  void TearDown() override {
    FreeIff(&picture);
    win::faults::ClearAll();
    CvFailAllocation(0);
    EXPECT_EQ(CvLiveBlocks(), liveBlocks) << "blocks of the object runtime left behind";
  }

  // Gives the result of ReadIff, 1 for a picture and 0 for a failure. A test may call it
  // repeatedly, since the previous picture is released first.
  int Load(const std::string& bytes) {
    FreeIff(&picture);
    // Starting from zero means that whatever ExpectNothingLeft finds was left by this read.
    std::memset(&picture, 0, sizeof picture);
    FILE* file = TemporaryFile(bytes);
    EXPECT_NE(file, nullptr);
    if (!file) return 0;
    int result = ReadIff(file, &picture);
    std::fclose(file);
    return result;
  }

  // The pixel through the picture's reader. The reader of true-colour
  // pictures decodes eight pixels at a time; it must give what the shared
  // planar reader gives for the same planes.
  PixelRGB Pixel(int x, int y, int* result = nullptr) {
    PixelRGB out{};
    // The result depends on the kind of picture: the palette index for indexed ones, 1 for true
    // colour.
    int r = picture.readPixel(&out, &picture, x, y);
    if (result) *result = r;
    // A palette count of 0 marks true colour, and expanded HAM pictures count as such. Both
    // records start zeroed, so a field that neither reader writes still compares equal.
    if (picture.paletteCount == 0) {
      PixelRGB shared{};
      EXPECT_EQ(ReadPlanarRgb(&shared, &picture, x, y), r);
      EXPECT_EQ(std::memcmp(&shared, &out, sizeof out), 0) << "differs from ReadPlanarRgb at " << x << "," << y;
    }
    return out;
  }

  void ExpectNothingLeft() {
    EXPECT_EQ(picture.palette, nullptr);
    EXPECT_EQ(picture.paletteCount, 0);
    EXPECT_EQ(picture.planes.plane[0], nullptr);
  }

  Picture picture{};
  size_t liveBlocks = 0;
};

// A reproducible pseudo-random sequence.
struct Lcg {
  uint32_t state;
  uint32_t Next() {
    // Unsigned arithmetic wraps at 2^32, which serves as the modulus of the generator.
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after very short periods, the lowest after 2 steps,
    // so the bottom 8 are dropped. That leaves values of 24 bits.
    return state >> 8;
  }
};

std::vector<Rgb> DistinctColors(int count) {
  std::vector<Rgb> colors;
  // The components wrap at 256, so entry 256 equals entry 0 and the colours are distinct only up
  // to 256 entries.
  for (int i = 0; i < count; i++) colors.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7 + 3)});
  return colors;
}

// Indices run from 0 to values - 1, and the same seed gives the same picture again.
IlbmImage RandomImage(int width, int height, int planes, uint32_t values, uint32_t seed) {
  IlbmImage image = MakeImage(width, height, planes);
  Lcg lcg{seed};
  for (uint32_t& v : image.index) v = lcg.Next() % values;
  return image;
}

struct IndexedCase {
  const char* name;
  int width, height, planes, compression, masking, colors;
};

TEST_F(IffPicture, IndexedPicturesReadBackTheirIndices) {
  const std::vector<IndexedCase> cases = {
      {"5 planes, 32 colours, ByteRun1", 37, 9, 5, 1, 0, 32},
      {"5 planes, 32 colours, raw", 37, 9, 5, 0, 0, 32},
      {"8 planes, 256 colours, wide", 300, 4, 8, 1, 0, 256},
      {"1 plane", 16, 1, 1, 0, 0, 2},
      {"mask plane, 100 rows", 17, 100, 4, 1, 1, 16},
      {"mask plane, raw", 33, 5, 3, 0, 1, 8},
      {"masking 2 adds no plane", 20, 3, 3, 1, 2, 8},
  };
  for (const IndexedCase& c : cases) {
    SCOPED_TRACE(c.name);
    IlbmFile f;
    f.image = RandomImage(c.width, c.height, c.planes, uint32_t(c.colors), 7);
    // Only masking 1 puts a mask row into the BODY. Its bits are random, so a mask row taken for a
    // colour plane would disturb the indices.
    if (c.masking == 1) {
      Lcg lcg{99};
      for (int i = 0; i < c.width * c.height; i++) f.image.mask.push_back(uint8_t(lcg.Next() & 1));
    }
    f.compression = c.compression;
    f.masking = c.masking;
    f.cmap = DistinctColors(c.colors);
    ASSERT_EQ(Load(WriteIlbm(f)), 1);
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    // The mask counts neither in the depth nor in the planes: the slot after the last colour plane
    // has to be null.
    EXPECT_EQ(picture.depth, c.planes);
    EXPECT_EQ(picture.paletteCount, c.colors);
    EXPECT_EQ(picture.planes.planeCount, c.planes);
    EXPECT_EQ(picture.planes.plane[c.planes], nullptr);
    EXPECT_EQ(picture.readPixel, &ReadPlanarIndex);
    for (int y = 0; y < c.height; y++)
      for (int x = 0; x < c.width; x++) {
        // Starts at a value that is no index, so a result that was not delivered shows up.
        int index = -1;
        PixelRGB p = Pixel(x, y, &index);
        uint32_t want = f.image.at(x, y);
        ASSERT_EQ(uint32_t(index), want) << x << "," << y;
        ASSERT_EQ(p.red, f.cmap[want].red);
        ASSERT_EQ(p.green, f.cmap[want].green);
        ASSERT_EQ(p.blue, f.cmap[want].blue);
      }
  }
}

TEST_F(IffPicture, CmapSizes) {
  struct Case {
    const char* name;
    size_t cmapBytes;
    int colors;
  };
  const std::vector<Case> cases = {
      {"770 bytes: 256 colours, 2 bytes skipped", 770, 256},
      {"900 bytes: at most 256 colours", 900, 256},
      {"7 bytes (odd, padded): 2 colours", 7, 2},
      {"96 bytes: 32 colours", 96, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IlbmFile f;
    f.image = RandomImage(24, 2, 8, 256, 3);
    // 300 colours give 900 bytes, enough for each length to be cut from the front. 770 bytes hold
    // 256 entries with 2 bytes over, 7 hold 2 entries with 1 over.
    std::string cmap = CmapData(DistinctColors(300)).substr(0, c.cmapBytes);
    // Written as a chunk of its own because a list of colours could only give lengths that are
    // multiples of 3.
    f.chunksBeforeBody = {Chunk("CMAP", cmap)};
    ASSERT_EQ(Load(WriteIlbm(f)), 1);
    ASSERT_EQ(picture.paletteCount, c.colors);
    // Checks the last entry kept: entry 255 has red 255 and blue 255 x 7 + 3 = 1788, which is 252
    // in a byte.
    EXPECT_EQ(picture.palette[c.colors - 1].red, uint8_t(c.colors - 1));
    EXPECT_EQ(picture.palette[c.colors - 1].blue, uint8_t((c.colors - 1) * 7 + 3));
    int index = -1;
    Pixel(5, 1, &index);
    // A correct index shows that the BODY was found after the unused CMAP bytes were skipped. It
    // is reported even where it lies beyond the palette.
    EXPECT_EQ(uint32_t(index), f.image.at(5, 1));
  }
}

TEST_F(IffPicture, IndexBeyondAShortPaletteIsBlack) {
  IlbmFile f;
  f.image = MakeImage(16, 1, 4);
  f.image.at(0, 0) = 1;
  f.image.at(1, 0) = 7;
  f.image.at(2, 0) = 15;
  // Two colours for 4 planes: index 1 is the last one with a colour, 7 and 15 have none.
  f.cmap = {{10, 20, 30}, {200, 100, 50}};
  ASSERT_EQ(Load(WriteIlbm(f)), 1);
  int index = -1;
  PixelRGB p = Pixel(0, 0, &index);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(p.red, 200);
  for (int x : {1, 2}) {
    p = Pixel(x, 0, &index);
    // The index comes back unchanged although its colour is missing; only the colour turns black.
    EXPECT_EQ(index, int(f.image.at(x, 0)));
    EXPECT_EQ(p.red | p.green | p.blue, 0);
  }
}

TEST_F(IffPicture, ModeWordAndAspect) {
  struct Case {
    std::optional<uint32_t> camg;
    double aspect;
  };
  // 0x8000 alone doubles the aspect, 0x0004 alone halves it, and both or neither give 1. A picture
  // without the chunk reads as mode 0. 0x12345678 has neither bit set, so its aspect is 1, while
  // its other bits must still come back in formatMode.
  const std::vector<Case> cases = {
      {0x8004, 1.0}, {0x8000, 2.0}, {0x0004, 0.5}, {0x0000, 1.0}, {std::nullopt, 1.0}, {0x12345678u & ~0x880u, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.camg.value_or(0xFFFFFFFF));
    IlbmFile f;
    f.image = RandomImage(8, 2, 2, 4, 1);
    f.cmap = GreyRamp(4);
    f.camg = c.camg;
    ASSERT_EQ(Load(WriteIlbm(f)), 1);
    EXPECT_EQ(picture.formatMode, c.camg.value_or(0));
    // An exact comparison is fine here, as 0.5, 1 and 2 have exact binary forms.
    EXPECT_EQ(picture.aspect, c.aspect);
  }
}

TEST_F(IffPicture, ExtraHalfBrite) {
  IlbmFile f;
  f.image = MakeImage(16, 1, 6);
  // 0x25 is 0x20 + 5: the sixth plane asks for entry 5 at half brightness. The odd values 201 and
  // 51 show that halving rounds down, to 100 and 25.
  f.image.at(0, 0) = 0x25;
  f.image.at(1, 0) = 0x05;
  f.cmap = DistinctColors(32);
  f.cmap[5] = {201, 100, 51};
  f.camg = 0x80;
  ASSERT_EQ(Load(WriteIlbm(f)), 1);
  EXPECT_EQ(picture.readPixel, &ReadPlanarHalfBrite);
  int index = -1;
  PixelRGB p = Pixel(0, 0, &index);
  // The reader returns the full index with the half-bright bit, not the entry it took the colour
  // from.
  EXPECT_EQ(index, 0x25);
  EXPECT_EQ(p.red, 100);
  EXPECT_EQ(p.green, 50);
  EXPECT_EQ(p.blue, 25);
  p = Pixel(1, 0, &index);
  EXPECT_EQ(index, 5);
  EXPECT_EQ(p.red, 201);
}

TEST_F(IffPicture, PlanarTrueColour) {
  struct Case {
    int planes, bits;
  };
  // 32 planes: red, green and blue of 8 planes each, the last 8 unused.
  for (Case c : {Case{24, 8}, Case{12, 4}, Case{25, 8}, Case{32, 8}}) {
    SCOPED_TRACE(c.planes);
    IlbmFile f;
    f.image = MakeImage(21, 3, c.planes);
    Lcg lcg{5};
    for (uint32_t& v : f.image.index) v = lcg.Next() & 0xFFFFFF;
    // Puts data into the 8 unused planes, which must not show up in any component.
    if (c.planes == 32)
      for (uint32_t& v : f.image.index) v |= 0xAB000000u;
    ASSERT_EQ(Load(WriteIlbm(f)), 1);
    EXPECT_EQ(picture.paletteCount, 0);
    EXPECT_EQ(picture.depth, c.planes);
    EXPECT_EQ(picture.componentBits, c.bits);
    // These point into the plane array of the record itself, so a Picture copied by value would
    // still refer to the original's planes.
    EXPECT_EQ(picture.redPlanes, &picture.planes.plane[0]);
    EXPECT_EQ(picture.greenPlanes, &picture.planes.plane[c.bits]);
    EXPECT_EQ(picture.bluePlanes, &picture.planes.plane[2 * c.bits]);
    for (int y = 0; y < 3; y++)
      for (int x = 0; x < 21; x++) {
        uint32_t v = f.image.at(x, y);
        const uint32_t m = (1u << c.bits) - 1;
        // Components of 4 bits move to the top of the byte without filling the low bits: 0xF
        // becomes 0xF0, not 0xFF.
        const int shift = 8 - c.bits;
        int result = 0;
        PixelRGB p = Pixel(x, y, &result);
        ASSERT_EQ(result, 1);
        ASSERT_EQ(p.red, uint8_t((v & m) << shift)) << x << "," << y;
        ASSERT_EQ(p.green, uint8_t(((v >> c.bits) & m) << shift));
        ASSERT_EQ(p.blue, uint8_t(((v >> (2 * c.bits)) & m) << shift));
      }
  }
}

TEST_F(IffPicture, TwentyFourPlanesRedGreenBlue) {
  IlbmFile f;
  f.image = MakeImage(3, 1, 24);
  // Three different components with uneven bit patterns, so that swapped components or a reversed
  // plane order give a wrong value.
  f.image.at(0, 0) = TrueColor(0x12, 0x34, 0x56);
  f.image.at(1, 0) = TrueColor(0xFF, 0x00, 0x80);
  f.image.at(2, 0) = TrueColor(0x01, 0xFE, 0x7F);
  ASSERT_EQ(Load(WriteIlbm(f)), 1);
  PixelRGB p = Pixel(0, 0);
  EXPECT_EQ(p.red, 0x12);
  EXPECT_EQ(p.green, 0x34);
  EXPECT_EQ(p.blue, 0x56);
  p = Pixel(1, 0);
  EXPECT_EQ(p.red, 0xFF);
  EXPECT_EQ(p.green, 0x00);
  EXPECT_EQ(p.blue, 0x80);
  p = Pixel(2, 0);
  EXPECT_EQ(p.red, 0x01);
  EXPECT_EQ(p.green, 0xFE);
  EXPECT_EQ(p.blue, 0x7F);
}

TEST_F(IffPicture, TrueColourReaderServesEachPictureItsOwnColours) {
  // Two pictures of one size in turn in the same record: the second gets
  // the record and, most likely, the plane block of the first.
  IlbmFile red, blue;
  red.image = MakeImage(16, 2, 24);
  blue.image = MakeImage(16, 2, 24);
  for (uint32_t& v : red.image.index) v = TrueColor(0xFF, 0, 0);
  for (uint32_t& v : blue.image.index) v = TrueColor(0, 0, 0xFF);
  ASSERT_EQ(Load(WriteIlbm(red)), 1);
  // Reads the pixel once before the reload, so decoded pixels kept from the red picture would show
  // at the same place in the blue one.
  EXPECT_EQ(Pixel(3, 1).red, 0xFF);
  ASSERT_EQ(Load(WriteIlbm(blue)), 1);
  PixelRGB p = Pixel(3, 1);
  EXPECT_EQ(p.red, 0);
  EXPECT_EQ(p.blue, 0xFF);

  // Two live pictures read in turn, pixel by pixel.
  Picture other{};
  FILE* file = TemporaryFile(WriteIlbm(red));
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(ReadIff(file, &other), 1);
  std::fclose(file);
  // Alternating between the pictures at the same position catches decoded pixels that are shared
  // across records.
  for (int x = 0; x < 16; x++) {
    PixelRGB a{}, b{};
    other.readPixel(&a, &other, x, 0);
    picture.readPixel(&b, &picture, x, 0);
    EXPECT_EQ(a.red, 0xFF);
    EXPECT_EQ(b.red, 0);
    EXPECT_EQ(b.blue, 0xFF);
  }
  // The fixture does not know this picture, so it has to be released here, before TearDown counts
  // the blocks.
  FreeIff(&other);
}

// HAM as the format defines it, pixel by pixel: the oracle for the expansion.
std::vector<Rgb> HamReference(const IlbmImage& image, const std::vector<Rgb>& cmap) {
  const int d = image.planes, bits = d - 2, shift = 8 - bits;
  const uint32_t upper = 1u << (d - 1), lower = upper >> 1;
  std::vector<Rgb> out;
  for (int y = 0; y < image.height; y++) {
    uint32_t r = cmap[0].red >> shift, g = cmap[0].green >> shift, b = cmap[0].blue >> shift;
    for (int x = 0; x < image.width; x++) {
      uint32_t v = image.index[size_t(y) * size_t(image.width) + size_t(x)];
      uint32_t data = v & (lower - 1);
      // No control bit takes a palette colour, or black beyond its end. The lower bit alone
      // replaces blue, the upper alone red, both together green; the two other components carry
      // over from the pixel to the left.
      if ((v & (upper | lower)) == 0) {
        bool inside = v < cmap.size();
        r = inside ? cmap[v].red >> shift : 0;
        g = inside ? cmap[v].green >> shift : 0;
        b = inside ? cmap[v].blue >> shift : 0;
      } else if ((v & (upper | lower)) == lower) {
        b = data;
      } else if ((v & (upper | lower)) == upper) {
        r = data;
      } else {
        g = data;
      }
      // The components are held at their reduced precision and widened only here.
      out.push_back({uint8_t(r << shift), uint8_t(g << shift), uint8_t(b << shift)});
    }
  }
  return out;
}

TEST_F(IffPicture, HamSixControlBits) {
  IlbmFile f;
  f.image = MakeImage(6, 2, 6);
  // Value by value: palette entry 1, blue C, red 3, green F, entry 5, which the palette of 4 lacks
  // and which is therefore black, and blue 8 on that black.
  const uint32_t row0[] = {1, 0x10 | 0xC, 0x20 | 0x3, 0x30 | 0xF, 5, 0x10 | 0x8};
  for (int x = 0; x < 6; x++) f.image.at(x, 0) = row0[x];
  f.image.at(0, 1) = 0x20 | 0xF;  // the second row starts again from colour 0
  f.cmap = {{0x11, 0x22, 0x33}, {0xF3, 0x85, 0x1A}, {0, 0, 0}, {0, 0, 0}};
  f.camg = 0x800;
  ASSERT_EQ(Load(WriteIlbm(f)), 1);
  // The palette is used up by the expansion: 6 planes become 3 components of 4 planes each, 12 in
  // all, while depth keeps the 6 of the file.
  EXPECT_EQ(picture.paletteCount, 0);
  EXPECT_EQ(picture.palette, nullptr);
  EXPECT_EQ(picture.depth, 6);
  EXPECT_EQ(picture.formatMode, 0x800u);
  EXPECT_EQ(picture.planes.planeCount, 12);
  EXPECT_NE(picture.planes.plane[11], nullptr);
  EXPECT_EQ(picture.planes.plane[12], nullptr);
  EXPECT_EQ(picture.componentBits, 4);
  const Rgb want[] = {{0xF0, 0x80, 0x10}, {0xF0, 0x80, 0xC0}, {0x30, 0x80, 0xC0},
                      {0x30, 0xF0, 0xC0}, {0, 0, 0},          {0, 0, 0x80}};
  for (int x = 0; x < 6; x++) {
    SCOPED_TRACE(x);
    int result = 0;
    PixelRGB p = Pixel(x, 0, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(p.red, want[x].red);
    EXPECT_EQ(p.green, want[x].green);
    EXPECT_EQ(p.blue, want[x].blue);
  }
  // Colour 0 is 11 22 33, or 10 20 30 at 4 bits. Red F replaces only the first component, and
  // nothing of the row above carries over.
  PixelRGB p = Pixel(0, 1);
  EXPECT_EQ(p.red, 0xF0);
  EXPECT_EQ(p.green, 0x20);
  EXPECT_EQ(p.blue, 0x30);
}

TEST_F(IffPicture, HamEightControlBits) {
  IlbmFile f;
  f.image = MakeImage(4, 1, 8);
  // 8 planes leave 6 data bits and a shift of 2: blue 2A becomes A8, red 01 becomes 04 and green
  // 3F becomes FC. Palette entry 1 loses its two low bits, so F3 85 1A turns into F0 84 18.
  const uint32_t row0[] = {1, 0x40 | 0x2A, 0x80 | 0x01, 0xC0 | 0x3F};
  for (int x = 0; x < 4; x++) f.image.at(x, 0) = row0[x];
  f.cmap = {{0x11, 0x22, 0x33}, {0xF3, 0x85, 0x1A}};
  f.camg = 0x800;
  ASSERT_EQ(Load(WriteIlbm(f)), 1);
  EXPECT_EQ(picture.planes.planeCount, 18);
  EXPECT_EQ(picture.componentBits, 6);
  const Rgb want[] = {{0xF0, 0x84, 0x18}, {0xF0, 0x84, 0xA8}, {0x04, 0x84, 0xA8}, {0x04, 0xFC, 0xA8}};
  for (int x = 0; x < 4; x++) {
    SCOPED_TRACE(x);
    PixelRGB p = Pixel(x, 0);
    EXPECT_EQ(p.red, want[x].red);
    EXPECT_EQ(p.green, want[x].green);
    EXPECT_EQ(p.blue, want[x].blue);
  }
}

TEST_F(IffPicture, HamExpansionMatchesThePixelByPixelDefinition) {
  struct Case {
    int planes, width, height, colors, compression;
  };
  // Widths that are not multiples of 8 or 16; palettes shorter than the HAM
  // index range; 3 to 10 planes.
  for (Case c : {Case{6, 45, 7, 16, 1}, Case{8, 83, 5, 64, 1}, Case{8, 128, 2, 40, 0}, Case{3, 9, 3, 2, 0},
                 Case{7, 30, 4, 32, 1}, Case{10, 19, 3, 256, 1}}) {
    SCOPED_TRACE(c.planes * 1000 + c.width);
    IlbmFile f;
    // Indices over the whole range of the planes make the control bits random too.
    f.image = RandomImage(c.width, c.height, c.planes, 1u << c.planes, uint32_t(c.planes * 31 + c.width));
    f.cmap = DistinctColors(c.colors);
    // The extra 0x8000 shows that HAM is recognised by its bit and not by the whole mode word.
    f.camg = 0x800 | 0x8000;
    f.compression = c.compression;
    ASSERT_EQ(Load(WriteIlbm(f)), 1);
    ASSERT_EQ(picture.planes.planeCount, 3 * (c.planes - 2));
    std::vector<Rgb> want = HamReference(f.image, f.cmap);
    for (int y = 0; y < c.height; y++)
      for (int x = 0; x < c.width; x++) {
        PixelRGB p = Pixel(x, y);
        const Rgb& w = want[size_t(y) * size_t(c.width) + size_t(x)];
        ASSERT_EQ(p.red, w.red) << x << "," << y;
        ASSERT_EQ(p.green, w.green) << x << "," << y;
        ASSERT_EQ(p.blue, w.blue) << x << "," << y;
      }
  }
}

TEST_F(IffPicture, HamWithoutComponentBitsFails) {
  // Two planes are control bits, so 1 and 2 planes leave no data bits, and 11 would leave 9, more
  // than a component byte can hold.
  for (int planes : {1, 2, 11}) {
    SCOPED_TRACE(planes);
    IlbmFile f;
    f.image = RandomImage(16, 2, planes, 2, 1);
    f.cmap = GreyRamp(2);
    f.camg = 0x800;
    EXPECT_EQ(Load(WriteIlbm(f)), 0);
    ExpectNothingLeft();
  }
}

TEST_F(IffPicture, FailuresLeaveNothingBehind) {
  IlbmFile f;
  f.image = RandomImage(16, 4, 4, 16, 2);
  f.cmap = GreyRamp(16);
  const std::string sound = WriteIlbm(f);
  // The header claims 5 rows while the image supplies 4, so the BODY ends too early.
  f.headerHeight = 5;
  const std::string shortBody = WriteIlbm(f);

  EXPECT_EQ(Load(shortBody), 0);
  ExpectNothingLeft();

  // Each fault is armed for the first request of its kind, and disarmed before the next step so
  // that it cannot spoil a later load.
  CvFailAllocation(1);  // the palette
  EXPECT_EQ(Load(sound), 0);
  ExpectNothingLeft();
  CvFailAllocation(0);

  win::faults::FailNth(win::faults::Kind::GlobalMemory, 1);  // the planes
  EXPECT_EQ(Load(sound), 0);
  ExpectNothingLeft();
  win::faults::ClearAll();

  f.camg = 0x800;
  // The false height has to go, or the load would fail on the short BODY and say nothing about the
  // allocation.
  f.headerHeight.reset();
  CvFailAllocation(1);  // the palette of a HAM picture
  EXPECT_EQ(Load(WriteIlbm(f)), 0);
  ExpectNothingLeft();
  CvFailAllocation(0);

  // The sound file loads after the failures, so they left no state that stops a later read.
  EXPECT_EQ(Load(sound), 1);
}

TEST_F(IffPicture, CorruptPackedRowsFail) {
  IlbmFile f;
  // One plane of 16 pixels makes rows of 2 bytes, so the packed data has to fill 2 + 2 bytes.
  f.image = MakeImage(16, 2, 1);
  f.cmap = GreyRamp(2);
  struct Case {
    const char* name;
    std::string body;
    int result;
  };
  // 0xFF repeats a byte twice and fills a row exactly, while 0xFE repeats it 3 times and 0x02
  // copies 3 bytes, both too many. In the last case 0x00 announces one literal byte that is not
  // there. That string needs its explicit count, since it ends in a zero byte.
  const std::vector<Case> cases = {
      {"two repeat rows", "\xFF\x11\xFF\x22", 1},
      {"no-operations between rows", "\x80\xFF\x11\x80\x80\x01\x22\x33", 1},
      {"repeat overruns the row", std::string("\xFE\x11\xFF\x22", 4), 0},
      {"literal overruns the row", std::string("\x02\x01\x02\x03\xFF\x22", 6), 0},
      {"data ends in the last row", std::string("\xFF\x11\x00", 3), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The body replaces the packed image, which then only supplies the dimensions.
    f.bodyOverride = c.body;
    EXPECT_EQ(Load(WriteIlbm(f)), c.result);
    if (c.result == 0) ExpectNothingLeft();
  }
}

TEST_F(IffPicture, EverySampleOfTheWriterLoads) {
  // The fuzz seeds and the demo's samples.
  for (const IlbmSample& s : IlbmSamples(37, 5)) {
    SCOPED_TRACE(s.name);
    ASSERT_EQ(Load(WriteIlbm(s.file)), 1);
    // A HAM sample must report no palette although its file has one, because its colours were
    // expanded into planes.
    const bool ham = s.file.camg && (*s.file.camg & 0x800);
    EXPECT_EQ(picture.paletteCount, ham ? 0 : int(s.file.cmap.size()));
    EXPECT_EQ(picture.width, 37);
    EXPECT_EQ(picture.height, 5);
  }
}

TEST_F(IffPicture, ThroughLoadPicture) {
  const std::string dir = lantern_test::MakeScratchDir("iff");
  struct Case {
    const char* name;
    IlbmFile file;
  };
  IlbmFile deep;
  deep.image = MakeImage(5, 2, 24);
  deep.image.at(4, 1) = TrueColor(0x12, 0x34, 0x56);
  IlbmFile ham;
  ham.image = MakeImage(3, 1, 6);
  // Red takes the data A and becomes A0; green 50 and blue 60 stay from entry 0, the start of the
  // row.
  ham.image.at(1, 0) = 0x20 | 0xA;  // red 0xA0 on palette entry 0
  ham.cmap = {{0x00, 0x50, 0x60}};
  ham.camg = 0x800;
  IlbmFile indexed;
  indexed.image = MakeImage(4, 1, 2);
  indexed.image.at(2, 0) = 3;
  indexed.cmap = DistinctColors(4);

  const std::string deepPath = dir + "/deep.iff", hamPath = dir + "/ham.iff", indexedPath = dir + "/pal.iff";
  ASSERT_TRUE(WriteIlbmFile(deepPath, deep));
  ASSERT_TRUE(WriteIlbmFile(hamPath, ham));
  ASSERT_TRUE(WriteIlbmFile(indexedPath, indexed));

  // These pictures are not the fixture's record: each pointer from LoadPicture goes back through
  // FreePicture, and the block count in TearDown covers them as well.
  Picture* p = LoadPicture(deepPath.c_str());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->imageType, IMAGE_IFF);
  EXPECT_EQ(p->depth, 24);
  PixelRGB out{};
  EXPECT_EQ(p->readPixel(&out, p, 4, 1), 1);
  EXPECT_EQ(out.red, 0x12);
  EXPECT_EQ(out.green, 0x34);
  EXPECT_EQ(out.blue, 0x56);
  FreePicture(p);

  p = LoadPicture(hamPath.c_str());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->paletteCount, 0);
  EXPECT_EQ(p->planes.planeCount, 12);
  p->readPixel(&out, p, 1, 0);
  EXPECT_EQ(out.red, 0xA0);
  EXPECT_EQ(out.green, 0x50);
  EXPECT_EQ(out.blue, 0x60);
  FreePicture(p);

  p = LoadPicture(indexedPath.c_str());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->paletteCount, 4);
  // For the indexed picture the reader's result is the index, 3, where the 24-plane picture above
  // gave 1.
  EXPECT_EQ(p->readPixel(&out, p, 2, 0), 3);
  EXPECT_EQ(out.red, 3);
  FreePicture(p);

  // A FORM ILBM that fails to read gives no picture.
  indexed.omitBody = true;
  // Overwrites the file that has just loaded, so the missing BODY is the only difference.
  ASSERT_TRUE(WriteIlbmFile(indexedPath, indexed));
  EXPECT_EQ(LoadPicture(indexedPath.c_str()), nullptr);
}

}  // namespace
