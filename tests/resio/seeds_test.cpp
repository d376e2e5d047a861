// The seed pictures of the readers' fuzz targets, made by the fixture
// writers. Each must load through its reader; with LANTERN_WRITE_SEEDS set to
// a folder, the test also writes them there as <reader>/<name>, which is how
// fuzz/corpus is made.
#include <cstdlib>
#include <filesystem>

#include "resio/loadbmp.h"
#include "resio/loadpcx.h"
#include "resio/loadppm.h"
#include "resio/loadtga.h"
#include "tests/fixtures/bmpwriter.h"
#include "tests/fixtures/pcxwriter.h"
#include "tests/fixtures/ppmwriter.h"
#include "tests/fixtures/tgawriter.h"
#include "tests/resio/readertest.h"

namespace {

using namespace readertest;

// `reader` serves twice: ReaderOf picks the function by it, and it names the subfolder the seed is
// written to.
struct Seed {
  std::string reader, name, bytes;
};

// Fixed arithmetic in place of random numbers, so each run makes the same bytes. The mask keeps
// the values within the format's range: for i = 4 the sum is 0x7CACF4 + 0x10101 = 0x7DADF5, which
// a mask of 15 cuts to index 5.
std::vector<uint32_t> Pattern(int count, uint32_t mask) {
  std::vector<uint32_t> v;
  for (int i = 0; i < count; i++) v.push_back(uint32_t(i * 0x1F2B3D + (i / 3) * 0x10101) & mask);
  return v;
}

std::vector<Seed> Seeds() {
  std::vector<Seed> seeds;
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    // Up to 8 bits the values are palette indices, so 4 bits give a mask of 15. At 16 bits a pixel
    // holds five bits for each component, 15 in all; 24 and 32 bits use plain 0xRRGGBB.
    uint32_t mask = bits == 16 ? 0x7FFF : bits <= 8 ? (1u << bits) - 1 : 0xFFFFFF;
    seeds.push_back({"bmp", "info" + std::to_string(bits) + ".bmp", fixtures::MakeBmp(5, 3, bits, Pattern(15, mask))});
  }
  for (int bits : {1, 4, 8, 24}) {
    fixtures::BmpFile bmp;
    bmp.coreHeader = true;
    bmp.width = 6;
    bmp.height = 2;
    bmp.bitCount = uint16_t(bits);
    // The palette is full, 1 << bits entries, so that every index the mask allows has a colour.
    if (bits <= 8) bmp.palette = Pattern(1 << bits, 0xFFFFFF);
    bmp.data = fixtures::PackBmpRows(6, 2, bits, Pattern(12, bits <= 8 ? (1u << bits) - 1 : 0xFFFFFF));
    seeds.push_back({"bmp", "core" + std::to_string(bits) + ".bmp", fixtures::WriteBmp(bmp)});
  }
  {
    fixtures::BmpFile bmp;
    bmp.width = 12;
    bmp.height = 4;
    bmp.bitCount = 8;
    bmp.compression = 1;
    bmp.palette = Pattern(256, 0xFFFFFF);
    std::vector<uint8_t> indices;
    // The first five columns of each row hold 7 and the other seven count up, so each row offers
    // both a run and a stretch without repeats.
    for (int i = 0; i < 48; i++) indices.push_back(uint8_t(i % 12 < 5 ? 7 : i));
    bmp.data = fixtures::EncodeBmpRle8(12, 4, indices);
    seeds.push_back({"bmp", "rle8.bmp", fixtures::WriteBmp(bmp)});
    bmp.width = 4;
    bmp.height = 2;
    // Written by hand to use each kind of RLE8 code: 3 times 0x41, end of line, 2 times 0x42, a
    // move by 1 column and 0 rows, three literal bytes with a zero padding them to an even count,
    // and end of bitmap. Bit count, compression and palette carry over from the seed above.
    bmp.data = {0x03, 0x41, 0x00, 0x00, 0x02, 0x42, 0x00, 0x02, 0x01, 0x00, 0x00, 0x03, 1, 2, 3, 0, 0x00, 0x01};
    seeds.push_back({"bmp", "rle8codes.bmp", fixtures::WriteBmp(bmp)});
  }
  struct PcxSeed {
    int bits, planes;
    const char* name;
  } pcx[] = {{1, 1, "mono.pcx"}, {2, 1, "cga.pcx"}, {1, 4, "ega.pcx"}, {2, 2, "twobytwo.pcx"}, {8, 1, "vga.pcx"}};
  for (const PcxSeed& s : pcx) {
    // Bits and planes multiply: 1 bit in 4 planes and 2 bits in 2 planes both give 16 colours,
    // stored in different layouts.
    int depth = s.bits * s.planes;
    std::vector<uint8_t> indices;
    for (uint32_t v : Pattern(9 * 3, (1u << depth) - 1)) indices.push_back(uint8_t(v));
    seeds.push_back({"pcx", s.name,
                     fixtures::WritePcx(fixtures::MakePcx(9, 3, s.bits, s.planes, indices, Pattern(1 << depth, 0xFFFFFF)))});
  }
  for (int depth : {24, 32}) {
    // In a Targa descriptor, 0x20 means the top row comes first and 0x10 that rows run right to
    // left. The name shows the value in decimal, so 0x30 becomes rgb24_48.tga.
    for (uint8_t descriptor : {uint8_t(0x00), uint8_t(0x20), uint8_t(0x30)}) {
      seeds.push_back({"tga", "rgb" + std::to_string(depth) + "_" + std::to_string(descriptor) + ".tga",
                       fixtures::MakeTga(5, 3, depth, descriptor, Pattern(15, 0xFFFFFF))});
    }
  }
  seeds.push_back({"ppm", "rgb.ppm", fixtures::MakePpm(4, 3, Pattern(12, 0xFFFFFF))});
  seeds.push_back({"ppm", "max15.ppm", fixtures::WritePpm("P6", 2, 2, 15, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15})});
  // A maximum above 255 makes each sample two bytes: 1 * 2 pixels * 3 components * 2 = 12 bytes.
  seeds.push_back({"ppm", "wide.ppm", fixtures::WritePpm("P6", 1, 2, 65535, std::vector<uint8_t>(12, 0x81))});
  seeds.push_back({"ppm", "grey.pgm", fixtures::WritePpm("P5", 3, 2, 255, {0, 50, 100, 150, 200, 250})});
  // Two-byte samples store the high byte first: 0x03FF is 1023, the maximum, and 0x0100 is 256.
  seeds.push_back({"ppm", "grey16.pgm", fixtures::WritePpm("P5", 2, 1, 1023, {0x03, 0xFF, 0x01, 0x00})});
  return seeds;
}

// Any name not listed falls through to ReadPpm, so a new reader needs its own line here.
Reader ReaderOf(const std::string& name) {
  if (name == "bmp") return ReadBmp;
  if (name == "pcx") return ReadPcx;
  if (name == "tga") return ReadTga;
  return ReadPpm;
}

TEST(FuzzSeeds, EverySeedLoadsThroughItsReader) {
  const char* out = std::getenv("LANTERN_WRITE_SEEDS");
  for (const Seed& s : Seeds()) {
    Picture* p = ReadWith(ReaderOf(s.reader), s.bytes);
    // An expectation rather than an assertion: the loop goes on to the remaining seeds, and
    // FreePicture accepts the null picture.
    EXPECT_NE(p, nullptr) << s.reader << "/" << s.name;
    FreePicture(p);
    // A variable that is set but empty counts as not set.
    if (out != nullptr && *out) {
      std::filesystem::path dir = std::filesystem::path(out) / s.reader;
      std::filesystem::create_directories(dir);
      EXPECT_TRUE(lantern_test::WriteFile((dir / s.name).string(), s.bytes));
    }
  }
}

}  // namespace
