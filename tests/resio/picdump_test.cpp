// picdump end to end: the built tool loads a picture and writes its pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "tests/common/testenv.h"
#include "tests/fixtures/bmpwriter.h"

namespace {

// The status is the exit code, or -1 when the command did not exit normally.
struct ToolRun {
  int status;
  std::string out, err;
};

// The arguments go through the shell as they are, so callers must quote their paths. The scratch
// folder is made once, and each run overwrites the output of the one before.
ToolRun Picdump(const std::string& args) {
  static std::string dir = lantern_test::MakeScratchDir("picdump");
  std::string command = std::string(LANTERN_BINARY_DIR) + "/tools/picdump/picdump " + args + " >" + dir +
                        "/stdout 2>" + dir + "/stderr";
  int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, lantern_test::ReadFile(dir + "/stdout"),
          lantern_test::ReadFile(dir + "/stderr")};
}

TEST(Picdump, WritesEveryPixelAndTheInformation) {
  std::string dir = lantern_test::MakeScratchDir("picdump-in");
  fixtures::BmpFile bmp;
  bmp.width = 4;
  bmp.height = 3;
  bmp.bitCount = 8;
  // The mask matters only for entry 255, whose product no longer fits in 24 bits.
  for (uint32_t i = 0; i < 256; i++) bmp.palette.push_back(i * 0x010203 & 0xFFFFFF);
  std::vector<uint32_t> indices;
  // The indices run from 0 to 220 in steps of 20; index 20, for example, has the colour 0x14283C
  // and must come out as the bytes 20, 40, 60.
  for (uint32_t i = 0; i < 12; i++) indices.push_back(i * 20);
  bmp.data = fixtures::PackBmpRows(4, 3, 8, indices);
  ASSERT_TRUE(lantern_test::WriteFile(dir + "/in.bmp", fixtures::WriteBmp(bmp)));

  // With -i the information goes to standard output, so the pixels are sent to a named file.
  ToolRun run = Picdump("-i '" + dir + "/in.bmp' '" + dir + "/out.ppm'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Type: BMP\nSize: 4x3\nBits/pixel: 8\nBit planes: 1\nPalette: Yes\n");
  std::string want = "P6\n4 3\n255\n";
  for (uint32_t i : indices) {
    uint32_t c = bmp.palette[i];
    want += {char(c >> 16), char(c >> 8), char(c)};
  }
  EXPECT_EQ(lantern_test::ReadFile(dir + "/out.ppm"), want);

  run = Picdump("'" + dir + "/in.bmp'");  // to standard output
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, want);
}

TEST(Picdump, FailuresAndTheirExitStatus) {
  ToolRun run = Picdump("'no such file.bmp' /dev/null");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Cannot load file"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("no such file.bmp"), std::string::npos) << run.err;
  // Wrong argument counts, none or three, exit with 2, apart from the 1 of a failed load.
  EXPECT_EQ(Picdump("").status, 2);
  EXPECT_EQ(Picdump("a b c").status, 2);
}

}  // namespace
