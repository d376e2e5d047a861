// The starting inputs of the JPEG route's fuzz target, made by the JPEG fixture
// writer: every kind the route meets, good and damaged. Each must load or
// fail as stated; with LANTERN_WRITE_SEEDS set to a folder, the test also
// writes them there as jpeg/<name>, which is how fuzz/corpus/jpeg is made.
#include <cstdlib>
#include <filesystem>

#include "resio/loadimg.h"
#include "resio/pictops.h"
#include "tests/resio/jpegtest.h"

namespace {

using fixtures::JpegColor;
using fixtures::JpegFile;

// Builds the seeds in memory, writes each to the scratch folder, loads it through LoadPicture and
// compares success or failure with the seed's flag; pixels are not compared here. Export happens
// in the same loop from the same bytes, so what lands in the corpus is what was just tried.
struct Seed {
  std::string name, bytes;
  bool loads;
};

std::vector<Seed> Seeds() {
  // A null change keeps the fixture's defaults.
  auto make = [](int w, int h, JpegColor color, void (*change)(JpegFile&)) {
    JpegFile f;
    f.width = w;
    f.height = h;
    f.color = color;
    if (change) change(f);
    return fixtures::WriteJpeg(f);
  };
  std::string baseline = make(24, 17, JpegColor::Rgb, nullptr);
  std::string corrupt = baseline;
  // Damages 20 bytes that end 40 before the end of the file, leaving headers and end marker alone.
  // The file must hold at least 60 bytes, or the unsigned start wraps.
  for (size_t i = corrupt.size() - 60; i < corrupt.size() - 40; i++) corrupt[i] = char(i * 29);
  return {
      {"baseline.jpg", baseline, true},
      {"one_pixel.jpg", make(1, 1, JpegColor::Rgb, nullptr), true},
      {"full_chroma.jpg", make(9, 7, JpegColor::Rgb, [](JpegFile& f) { f.subsample = false; }), true},
      {"progressive.jpg", make(20, 12, JpegColor::Rgb, [](JpegFile& f) { f.progressive = true; }), true},
      {"arithmetic.jpg", make(16, 9, JpegColor::Rgb, [](JpegFile& f) { f.arithmetic = true; }), true},
      {"arithmetic_progressive.jpg",
       make(16, 9, JpegColor::Rgb, [](JpegFile& f) { f.arithmetic = f.progressive = true; }), true},
      {"restart.jpg", make(32, 24, JpegColor::Rgb, [](JpegFile& f) { f.restartRows = 1; }), true},
      {"gray.jpg", make(13, 5, JpegColor::Gray, nullptr), true},
      {"gray_progressive.jpg", make(13, 5, JpegColor::Gray, [](JpegFile& f) { f.progressive = true; }), true},
      {"low_quality.jpg", make(24, 24, JpegColor::Rgb, [](JpegFile& f) { f.quality = 3; }), true},
      {"cut.jpg", baseline.substr(0, baseline.size() - 100), true},
      {"corrupt.jpg", corrupt, true},
      {"cmyk.jpg", make(8, 8, JpegColor::Cmyk, nullptr), false},
      {"ycck.jpg", make(8, 8, JpegColor::Ycck, nullptr), false},
      {"header_only.jpg", baseline.substr(0, 180), false},
      {"one_ff.jpg", "\xFF", false},
  };
}

TEST(JpegSeeds, EachLoadsOrFailsAsItShould) {
  const char* out = std::getenv("LANTERN_WRITE_SEEDS");
  for (const Seed& s : Seeds()) {
    std::string path = jpegtest::WriteScratch(s.name, s.bytes);
    ::testing::internal::CaptureStderr();
    Picture* p = LoadPicture(path.c_str());
    ::testing::internal::GetCapturedStderr();
    // Does not stop the loop, so one wrong seed hides neither the results nor the export of those
    // after it.
    EXPECT_EQ(p != nullptr, s.loads) << s.name;
    FreePicture(p);
    // A variable that is set but empty counts as unset.
    if (out != nullptr && *out) {
      std::filesystem::path dir = std::filesystem::path(out) / "jpeg";
      // Succeeds when the folder already exists, so repeating it for each seed does no harm.
      std::filesystem::create_directories(dir);
      EXPECT_TRUE(lantern_test::WriteFile((dir / s.name).string(), s.bytes));
    }
  }
}

}  // namespace
