// The format probes: what each one matches, that short files match nothing,
// that the file position is back at the start afterwards, and the picture check.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/testing.h"
#include "platform/win.h"
#include "resio/probes.h"
#include "tests/common/testenv.h"

namespace {

using Probe = bool (*)(FILE*);

struct ProbeCase {
  const char* probe;
  Probe function;
  std::string bytes;
  bool matches;
};

// Builds a string from byte values, zeros included. A plain literal turned into a std::string
// would end at its first zero byte.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += char(v);
  return s;
}

// A Targa header of 18 bytes, all zero but for the four fields that the cases vary. Byte 16, the
// depth, is the last one set.
std::string Tga(int idLength, int mapType, int imageType, int depth) {
  std::string h(18, '\0');
  h[0] = char(idLength);
  h[1] = char(mapType);
  h[2] = char(imageType);
  h[16] = char(depth);
  return h;
}

const ProbeCase kCases[] = {
    {"IFF", IsIffFile, std::string("FORM\0\0\0\x20ILBMBMHD", 16), true},
    {"IFF", IsIffFile, std::string("FORM\0\0\0\x20ILBM", 12), true},
    {"IFF", IsIffFile, std::string("FORM\0\0\0\x20PBM ", 12), false},
    {"IFF", IsIffFile, std::string("FORM\0\0\0\x20ILB", 11), false},
    {"IFF", IsIffFile, std::string("LIST\0\0\0\x20ILBM", 12), false},
    {"BMP", IsBmpFile, "BM", true},
    {"BMP", IsBmpFile, "BA", false},
    {"BMP", IsBmpFile, "B", false},
    {"PCX", IsPcxFile, Bytes({10, 0}), true},
    {"PCX", IsPcxFile, Bytes({10, 2}), true},
    {"PCX", IsPcxFile, Bytes({10, 3}), true},
    {"PCX", IsPcxFile, Bytes({10, 4}), true},
    {"PCX", IsPcxFile, Bytes({10, 5, 1, 8}), true},
    {"PCX", IsPcxFile, Bytes({10, 1}), false},
    {"PCX", IsPcxFile, Bytes({10, 6}), false},
    {"PCX", IsPcxFile, Bytes({11, 5}), false},
    {"PCX", IsPcxFile, Bytes({10}), false},
    {"TIFF", IsTiffFile, Bytes({'I', 'I', '*', 0}), true},
    {"TIFF", IsTiffFile, Bytes({'M', 'M', 0, '*'}), false},
    {"TIFF", IsTiffFile, Bytes({'I', 'I', '*', 1}), false},
    {"TIFF", IsTiffFile, "II*", false},
    {"TGA", IsTgaFile, Tga(0, 0, 2, 24), true},
    {"TGA", IsTgaFile, Tga(0, 0, 2, 32), true},
    {"TGA", IsTgaFile, Tga(0, 0, 2, 24).substr(0, 17), true},
    {"TGA", IsTgaFile, Tga(0, 0, 2, 24).substr(0, 16), false},
    {"TGA", IsTgaFile, Tga(0, 0, 2, 16), false},
    {"TGA", IsTgaFile, Tga(0, 0, 1, 24), false},
    {"TGA", IsTgaFile, Tga(0, 0, 3, 24), false},
    {"TGA", IsTgaFile, Tga(0, 0, 10, 24), false},
    {"TGA", IsTgaFile, Tga(0, 1, 2, 24), false},
    {"TGA", IsTgaFile, Tga(5, 0, 2, 24), false},
    {"PPM", IsPpmFile, "P6\n1 1\n255\n", true},
    {"PPM", IsPpmFile, "P3", false},
    {"PPM", IsPpmFile, "P", false},
    {"JPEG", IsJpegFile, Bytes({0xFF}), true},
    {"JPEG", IsJpegFile, Bytes({0xFF, 0xD8, 0xFF}), true},
    {"JPEG", IsJpegFile, Bytes({0xFE}), false},
    {"JPEG", IsJpegFile, "", false},
};

TEST(Probes, MatchTableAndPositionBackAtStart) {
  for (const ProbeCase& c : kCases) {
    // Many cases share the checks below, so a failure names its probe and length.
    SCOPED_TRACE(std::string(c.probe) + " on " + std::to_string(c.bytes.size()) + " bytes");
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    // For the shorter cases, position 7 is even past the end. C also requires a seek or flush
    // between writing to a stream and reading from it.
    std::fseek(f, 7, SEEK_SET);  // a probe reads from the start wherever the file stands
    EXPECT_EQ(c.function(f), c.matches);
    // Checked for misses as well as matches, so that several probes can be run in turn on one open
    // file.
    EXPECT_EQ(std::ftell(f), 0L);
    std::fclose(f);
  }
}

TEST(Probes, EmptyFileMatchesNoProbe) {
  // With nothing to read, a probe must not judge by whatever its buffer held before, and must
  // still put the position back.
  for (Probe p : {IsIffFile, IsBmpFile, IsPcxFile, IsTiffFile, IsTgaFile, IsPpmFile, IsJpegFile}) {
    FILE* f = std::tmpfile();
    EXPECT_FALSE(p(f));
    EXPECT_EQ(std::ftell(f), 0L);
    std::fclose(f);
  }
}

// Runs the check by path rather than on an open stream. The files carry their usual extensions,
// and the one named .ppm must be refused even though IsPpmFile accepts such a start.
TEST(CheckPictureFile, PicturesByTheSixProbesOnly) {
  win::testing::ResetLayer();
  std::string dir = lantern_test::MakeScratchDir("probes");
  struct {
    const char* name;
    std::string bytes;
    int expected;
  } files[] = {
      {"a.iff", std::string("FORM\0\0\0\x20ILBM", 12), 1},
      {"a.bmp", "BM", 1},
      {"a.pcx", Bytes({10, 5}), 1},
      {"a.tif", Bytes({'I', 'I', '*', 0}), 1},
      {"a.tga", Tga(0, 0, 2, 24), 1},
      {"a.jpg", Bytes({0xFF}), 1},
      {"a.ppm", "P6\n1 1\n255\n\1\2\3", 0},  // PPM loads, but is no picture here
      {"a.gif", "GIF89a\1\0\1\0", 0},
      {"empty", "", 0},
      {"list.lst", "a.bmp\r\nb.bmp\r\n", 0},
  };
  for (const auto& f : files) {
    std::string path = dir + "/" + f.name;
    // Without the file the check below would return 0 for the wrong reason, so a failed write ends
    // the test.
    ASSERT_TRUE(lantern_test::WriteFile(path, f.bytes));
    EXPECT_EQ(CheckPictureFile(path.c_str()), f.expected) << f.name;
  }
  // A null path, an empty one and a missing file all give 0, the same answer as a file of another
  // kind.
  EXPECT_EQ(CheckPictureFile(nullptr), 0);
  EXPECT_EQ(CheckPictureFile(""), 0);
  EXPECT_EQ(CheckPictureFile((dir + "/missing.bmp").c_str()), 0);
  // On Linux fopen can open a folder for reading and only the reads fail, so this takes another
  // path than the missing file.
  EXPECT_EQ(CheckPictureFile(dir.c_str()), 0) << "a folder is no picture";
}

}  // namespace
