// Pictures read from files of every storage kind (packed BMP rows, bit
// planes of every IFF kind, the RGB buffers of Targa and PPM) drawn by the
// render path at every display depth and by the DIB path where it applies.
#include "tests/display/harness.h"

#include <set>

#include "resio/loadimg.h"
#include "resio/pictops.h"
#include "tests/common/testenv.h"
#include "tests/fixtures/bmpwriter.h"
#include "tests/fixtures/iffwriter.h"
#include "tests/fixtures/ppmwriter.h"
#include "tests/fixtures/tgawriter.h"

namespace display_test {
namespace {

constexpr int WIDTH = 120;
constexpr int HEIGHT = 24;

struct SampleFile {
  std::string name;
  std::string bytes;
};

std::vector<SampleFile> SampleFiles() {
  std::vector<uint32_t> colours(size_t(WIDTH) * HEIGHT), indices(colours.size());
  for (int y = 0; y < HEIGHT; ++y) {
    for (int x = 0; x < WIDTH; ++x) {
      Rgb c = Pattern(x, y);
      colours[size_t(y) * WIDTH + x] = (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
      indices[size_t(y) * WIDTH + x] = uint32_t((x * 3 + y) & 255);
    }
  }
  std::vector<SampleFile> files = {
      {"indexed.bmp", fixtures::MakeBmp(WIDTH, HEIGHT, 8, indices)},
      {"colour.bmp", fixtures::MakeBmp(WIDTH, HEIGHT, 24, colours)},
      {"colour.tga", fixtures::MakeTga(WIDTH, HEIGHT, 24, 0x20, colours)},
      {"colour.ppm", fixtures::MakePpm(WIDTH, HEIGHT, colours)},
  };
  for (const auto& sample : iffwriter::IlbmSamples(WIDTH, HEIGHT))
    files.push_back({sample.name, iffwriter::WriteIlbm(sample.file)});
  return files;
}

// The window pixel (x, y) for the picture at actual size, through its reader.
Rgb ReadAt(Picture* picture, int x, int y) {
  PixelRGB px = {0, 0, 0, 0};
  picture->readPixel(&px, picture, x, y);
  return {px.red, px.green, px.blue};
}

class FilesTest : public DisplayFixture, public ::testing::WithParamInterface<int> {};

INSTANTIATE_TEST_SUITE_P(Depths, FilesTest, ::testing::Values(8, 16, 24, 32),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "bpp"; });

TEST_P(FilesTest, EveryStorageKindIsDrawnAsItsReaderGivesIt) {
  const int bpp = GetParam();
  std::string folder = lantern_test::MakeScratchDir("display-files");
  for (const SampleFile& file : SampleFiles()) {
    SCOPED_TRACE(file.name);
    std::string path = folder + "/" + file.name;
    ASSERT_TRUE(lantern_test::WriteFile(path, file.bytes));
    StartDisplay(bpp, WIDTH, HEIGHT);
    Picture* picture = LoadPicture(path.c_str());
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->width, WIDTH);
    ASSERT_EQ(picture->height, HEIGHT);
    currentPicture = picture;
    DrawPicture(&displayContext);
    bool dibPath = bpp == 8 && picture->depth == 8 && picture->paletteCount > 0;
    EXPECT_EQ(currentDib != nullptr, dibPath);
    std::vector<Rgb> seen = WindowPixels();
    int failures = 0;
    std::set<std::pair<int, int>> approximated;  // DIB path: colours the system palette had no slot for
    for (int y = 0; y < HEIGHT && failures < 3; ++y) {
      for (int x = 0; x < WIDTH && failures < 3; ++x) {
        Rgb want = ReadAt(picture, x, y);
        Rgb got = seen[size_t(y) * WIDTH + x];
        if (dibPath) {
          // The picture's own palette colours, unchanged, except that a
          // palette of 256 colours has two more than the 254 free slots.
          if (got != want) approximated.insert({(want.r << 16) | (want.g << 8) | want.b, 0});
          continue;
        }
        auto ok = ShowsRecord(bpp, want, got, x, y);
        if (!ok) {
          ++failures;
          ADD_FAILURE() << "at " << x << "," << y << ": " << ok.message();
        }
      }
    }
    EXPECT_LE(approximated.size(), picture->paletteCount >= 255 ? 2u : 0u);
    currentPicture = nullptr;
    FreePicture(picture);
    TearDown();
  }
}

}  // namespace
}  // namespace display_test
