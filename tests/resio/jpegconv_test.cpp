// The JPEG converter: its output against the library's own decode, its
// arguments, its fatal errors (which come back as a failure with the partial
// output removed) and its memory limit.
#include "lantern/src/jpegconv.h"

#include <unistd.h>

#include <climits>

#include "tests/resio/jpegtest.h"

namespace {

using fixtures::JpegColor;
using fixtures::JpegFile;
using namespace jpegtest;

// Calls ConvertJpeg on fixtures in a scratch folder and checks its return value, its stderr text
// and the output file. Convert gathers the first two into a Conversion; the tests look for the
// third on disk. For good and damaged pictures the expected bytes come from ExpectedPpm, which
// lets the library decode the same JPEG, so header and samples must agree byte for byte. The
// scratch folder outlives each test, so converted outputs are removed after use and cannot satisfy
// a later check.
struct Conversion {
  // 0 also comes back when the arguments lead to no conversion, so a test that expects a picture
  // must look at the output file too.
  int result;
  std::string stderrText;
};

// Takes the list by value because argv needs writable characters: the pointers lead into this
// copy's strings, which must not be resized or reallocated before ConvertJpeg returns. The closing
// null follows the C convention for argv and is not counted in the argument count.
Conversion Convert(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::testing::internal::CaptureStderr();
  // The result is stored first, so the capture ends only after the converter has written its last
  // message.
  int result = ConvertJpeg(int(args.size()), argv.data());
  return {result, ::testing::internal::GetCapturedStderr()};
}

// access follows links, so a link whose target is missing counts as absent.
bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// --- Pictures that convert -------------------------------------------------------

struct GoodCase {
  // Serves as file name and as the test's name suffix, so it must be unique and made of letters,
  // digits and underscores.
  const char* name;
  JpegFile file;
};

// Changes a copy and returns it, so a case can be written as one expression. The plain function
// pointer accepts only lambdas that capture nothing.
JpegFile With(JpegFile f, void (*change)(JpegFile&)) {
  change(f);
  return f;
}

class ConvertsLikeTheLibrary : public ::testing::TestWithParam<GoodCase> {};

TEST_P(ConvertsLikeTheLibrary, OutputIsTheLibrarysDecodeExactly) {
  std::string jpeg = fixtures::WriteJpeg(GetParam().file);
  ASSERT_FALSE(jpeg.empty());
  std::string in = WriteScratch(std::string(GetParam().name) + ".jpg", jpeg);
  std::string out = Scratch() + "/" + GetParam().name + ".ppm";
  Conversion run = Convert({"Corvo", in, out});
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.stderrText, "");
  // An exact comparison of the whole file: a wrong header, a missing row or one differing sample
  // fails it.
  EXPECT_EQ(lantern_test::ReadFile(out), ExpectedPpm(jpeg));
  std::remove(out.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Jpeg, ConvertsLikeTheLibrary,
    ::testing::Values(
        GoodCase{"baseline_odd", Make(37, 23)}, GoodCase{"one_pixel", Make(1, 1)},
        GoodCase{"one_row", Make(300, 1)}, GoodCase{"one_column", Make(1, 200)},
        GoodCase{"full_chroma", With(Make(33, 17), [](JpegFile& f) { f.subsample = false; })},
        GoodCase{"low_quality", With(Make(40, 30), [](JpegFile& f) { f.quality = 5; })},
        GoodCase{"progressive", With(Make(50, 33), [](JpegFile& f) { f.progressive = true; })},
        GoodCase{"arithmetic", With(Make(41, 40), [](JpegFile& f) { f.arithmetic = true; })},
        GoodCase{"arithmetic_progressive",
                 With(Make(41, 40), [](JpegFile& f) { f.arithmetic = f.progressive = true; })},
        GoodCase{"restart_markers", With(Make(64, 49), [](JpegFile& f) { f.restartRows = 1; })},
        // A picture taller than one block of written rows.
        GoodCase{"many_blocks", Make(1500, 800)}, GoodCase{"gray", Make(31, 17, JpegColor::Gray)},
        GoodCase{"gray_progressive",
                 With(Make(31, 17, JpegColor::Gray), [](JpegFile& f) { f.progressive = true; })}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JpegConverter, GrayPicturesBecomeP5AndColourP6) {
  for (JpegColor color : {JpegColor::Gray, JpegColor::Rgb}) {
    std::string in = WriteScratch("kind.jpg", fixtures::WriteJpeg(Make(3, 2, color)));
    std::string out = Scratch() + "/kind.ppm";
    ASSERT_EQ(Convert({"Corvo", in, out}).result, 0);
    std::string ppm = lantern_test::ReadFile(out);
    // 3 x 2 pixels hold 6 grey samples or 18 colour samples. Cutting that many bytes off the end
    // leaves the header. If the file is shorter than that, the unsigned subtraction wraps, substr
    // returns the whole text and the comparison fails as it should.
    size_t samples = color == JpegColor::Gray ? 6 : 18;
    EXPECT_EQ(ppm.substr(0, ppm.size() - samples), color == JpegColor::Gray ? "P5\n3 2\n255\n" : "P6\n3 2\n255\n");
    std::remove(out.c_str());
  }
}

// A file cut short loads with one warning and every row; the missing part is
// padded as the library pads it. Corrupt entropy-coded data does the same.
TEST(JpegConverter, DamagedDataWarnsOnceAndStillGivesEveryRow) {
  JpegFile progressive = Make(64, 64);
  progressive.progressive = true;
  std::string baseline = fixtures::WriteJpeg(Make(64, 64));
  std::string corrupt = baseline;
  // Overwrites 40 bytes from the middle on, far behind the headers at the front, so the picture's
  // size and tables stay readable. XOR with a running index gives 40 different values, not one
  // repeated byte.
  for (size_t i = corrupt.size() / 2; i < corrupt.size() / 2 + 40; i++) corrupt[i] = char(0x5A ^ i);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"cut", baseline.substr(0, baseline.size() * 6 / 10)},
      {"cut_progressive", fixtures::WriteJpeg(progressive).substr(0, 900)},
      {"corrupt", corrupt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string in = WriteScratch("damaged.jpg", c.bytes);
    std::string out = Scratch() + "/damaged.ppm";
    Conversion run = Convert({"Corvo", in, out});
    EXPECT_EQ(run.result, 0);
    // Counting line ends counts messages: the converter may meet damage many times but must report
    // it once.
    EXPECT_EQ(std::count(run.stderrText.begin(), run.stderrText.end(), '\n'), 1) << run.stderrText;
    // The expectation is decoded from the damaged bytes, not from the good picture, so the padded
    // part is compared as well.
    EXPECT_EQ(lantern_test::ReadFile(out), ExpectedPpm(c.bytes));
    std::remove(out.c_str());
  }
  // The loop counts lines without reading them; the truncated baseline file runs again here to pin
  // the exact wording.
  Conversion cut = Convert({"Corvo", WriteScratch("cut.jpg", cases[0].bytes), Scratch() + "/cut.ppm"});
  EXPECT_EQ(cut.stderrText, "Premature end of JPEG file\n");
  std::remove((Scratch() + "/cut.ppm").c_str());
}

// --- Fatal errors ------------------------------------------------------------------

// A JPEG file whose frame header claims another size.
std::string WithSize(std::string jpeg, int width, int height) {
  // Searches for the first marker 0xFF 0xC0 (baseline) or 0xFF 0xC2 (progressive). After the two
  // marker bytes come two of length and one of precision, so height sits at offsets 5 and 6 and
  // width at 7 and 8, high byte first: 65500 is 0xFFDC and is stored as 0xFF, 0xDC. The loop bound
  // keeps offset 8 inside the string. Arithmetic-coded files use other markers and end in the
  // failure below.
  for (size_t i = 0; i + 8 < jpeg.size(); i++) {
    // The casts matter where char is signed: 0xFF would otherwise compare as -1 and never match.
    if (uint8_t(jpeg[i]) == 0xFF && (uint8_t(jpeg[i + 1]) == 0xC0 || uint8_t(jpeg[i + 1]) == 0xC2)) {
      jpeg[i + 5] = char(height >> 8);
      jpeg[i + 6] = char(height);
      jpeg[i + 7] = char(width >> 8);
      jpeg[i + 8] = char(width);
      return jpeg;
    }
  }
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

// Covers refusals at different stages: the first bytes, a header without a picture, a colour space
// that PPM cannot hold, and sizes the loader cannot take. The size cases alter only the frame
// header of a good file. 32768 x 1 has few pixels, so it shows that a side is limited by itself
// and not just the total.
TEST(JpegConverter, FatalErrorsReturnFailureWithTheMessageAndRemoveTheOutput) {
  std::string good = fixtures::WriteJpeg(Make(16, 16));
  struct Case {
    const char* name;
    std::string bytes;
    // Matched against the end of stderr, so other lines may come before it.
    std::string message;
  } cases[] = {
      {"empty", "", "Empty input file"},
      {"one_ff", "\xFF", "Not a JPEG file: starts with 0xff 0xff"},
      {"gif", "GIF89a\x01\x00\x01\x00", "Not a JPEG file: starts with 0x47 0x49"},
      {"header_only", good.substr(0, 20), "JPEG datastream contains no image"},
      {"cmyk", fixtures::WriteJpeg(Make(8, 8, JpegColor::Cmyk)), "PPM output must be grayscale or RGB"},
      {"ycck", fixtures::WriteJpeg(Make(8, 8, JpegColor::Ycck)), "Unsupported color conversion request"},
      {"absurd_size", WithSize(good, 65500, 65500), "Picture of 65500 x 65500 pixels is too large to load"},
      {"too_wide", WithSize(good, 32768, 1), "Picture of 32768 x 1 pixels is too large to load"},
      {"zero_height", WithSize(good, 16, 0), "Empty JPEG image (DNL not supported)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string in = WriteScratch("bad.jpg", c.bytes);
    std::string out = Scratch() + "/bad.ppm";
    Conversion run = Convert({"Corvo", in, out});
    EXPECT_EQ(run.result, 1);
    EXPECT_TRUE(run.stderrText.ends_with(c.message + "\n")) << run.stderrText;
    // Without the removal, a caller could take a truncated picture for a finished one.
    EXPECT_FALSE(Exists(out)) << "the partial output is left behind";
  }
}

// The accepted side of the width limit: 32767 converts here, while 32768 is refused among the
// fatal errors. Eight grey rows keep the file small, at 262136 samples.
TEST(JpegConverter, LargestPictureThatFitsConverts) {
  std::string jpeg = fixtures::WriteJpeg(Make(32767, 8, JpegColor::Gray));
  std::string out = Scratch() + "/widest.ppm";
  EXPECT_EQ(Convert({"Corvo", WriteScratch("widest.jpg", jpeg), out}).result, 0);
  EXPECT_EQ(lantern_test::ReadFile(out), ExpectedPpm(jpeg));
  std::remove(out.c_str());
}

// --- Arguments and files -------------------------------------------------------------

TEST(JpegConverter, ArgumentsFromWhichNoConversionFollows) {
  std::string in = WriteScratch("args.jpg", fixtures::WriteJpeg(Make(8, 8)));
  std::string dash = WriteScratch("-x.jpg", fixtures::WriteJpeg(Make(8, 8)));
  std::string out = Scratch() + "/args.ppm";
  // These lists give too few file names, too many, or a name that begins with a dash. The
  // converter returns 0 for them, so the absent output is the sign that nothing was converted.
  std::vector<std::vector<std::string>> lists = {
      {"Corvo"},
      {"Corvo", in},
      {"Corvo", in, out, out + "2"},
      {"Corvo", "-x.jpg", out},  // the name is taken for a switch: no input, no output
      {"Corvo", "-grayscale", "-x.jpg", out},
  };
  for (const auto& args : lists) {
    Conversion run = Convert(args);
    EXPECT_EQ(run.result, 0) << args.size();
    EXPECT_FALSE(Exists(out));
  }
}

// The picture is in colour and the expected file is its full colour decode, so a -grayscale switch
// that took effect would change P6 to P5 and fail the comparison.
TEST(JpegConverter, SwitchesAreReadAndChangeNothing) {
  std::string jpeg = fixtures::WriteJpeg(Make(9, 9));
  std::string out = Scratch() + "/switch.ppm";
  EXPECT_EQ(Convert({"Corvo", "-grayscale", "-q", WriteScratch("switch.jpg", jpeg), out}).result, 0);
  EXPECT_EQ(lantern_test::ReadFile(out), ExpectedPpm(jpeg));
  std::remove(out.c_str());
}

// Tries a missing input, an output in a folder that does not exist, and an output path that is
// itself a folder. With the missing input, no output file may appear either.
TEST(JpegConverter, FilesThatCannotBeOpenedFail) {
  std::string in = WriteScratch("open.jpg", fixtures::WriteJpeg(Make(8, 8)));
  std::string out = Scratch() + "/open.ppm";
  EXPECT_EQ(Convert({"Corvo", Scratch() + "/missing.jpg", out}).result, 1);
  EXPECT_FALSE(Exists(out));
  EXPECT_EQ(Convert({"Corvo", in, Scratch() + "/no-such-folder/open.ppm"}).result, 1);
  EXPECT_EQ(Convert({"Corvo", in, Scratch()}).result, 1);  // a folder
}

TEST(JpegConverter, OutputReplacesAFileButNeverFollowsALink) {
  std::string jpeg = fixtures::WriteJpeg(Make(8, 8));
  std::string in = WriteScratch("link.jpg", jpeg);
  // 5000 bytes are far more than the new picture needs (11 of header and 192 of samples), so an
  // output that was overwritten without being truncated would keep a tail of x.
  std::string out = WriteScratch("existing.ppm", std::string(5000, 'x'));
  EXPECT_EQ(Convert({"Corvo", in, out}).result, 0);
  EXPECT_EQ(lantern_test::ReadFile(out), ExpectedPpm(jpeg));

  std::string target = WriteScratch("target.txt", "keep");
  std::string link = Scratch() + "/link.ppm";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  // Refusing is part of the rule: the conversion fails instead of writing through the link, and
  // the target keeps its text.
  EXPECT_EQ(Convert({"Corvo", in, link}).result, 1);
  EXPECT_EQ(lantern_test::ReadFile(target), "keep");
  // Removes the link itself, not the file it points to.
  std::remove(link.c_str());
  std::remove(out.c_str());
}

// --- The memory limit ------------------------------------------------------------------

TEST(JpegConverter, JpegMemValues) {
  // A plain number counts thousands and an m or M directly after it makes it millions: 500 gives
  // 500000 and 4m gives 4000000. Other letters are ignored, as in 12k, and so is what follows the
  // m in 2mb. Text without a leading number and negative values give the default of 1000000, but 0
  // is taken as given. A number too large for long ends at LONG_MAX.
  struct Case {
    const char* value;
    long limit;
  } cases[] = {
      {nullptr, 1000000},  {"4m", 4000000}, {"4M", 4000000},     {"500", 500000},   {"garbage", 1000000},
      {"", 1000000},       {"12k", 12000},  {" 7", 7000},        {"0", 0},          {"-5", 1000000},
      {"m", 1000000},      {"2mb", 2000000}, {"99999999999999999999", LONG_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(JpegMemoryLimit(c.value), c.limit) << (c.value ? c.value : "(unset)");
}

// A progressive picture keeps its coefficients for the whole picture (2 bytes
// for each grey pixel), far above the default limit for large pictures. The
// library has no temporary files to spill them to, so the limit must not make
// such a picture fail: it converts whatever JPEGMEM says.
TEST(JpegConverter, LargeProgressivePicturesConvertWhateverTheLimit) {
  // Written before JPEGMEM is set: the library's compressor reads it too.
  JpegFile f = Make(1200, 1200, JpegColor::Gray);
  f.progressive = true;
  std::string in = WriteScratch("limit.jpg", fixtures::WriteJpeg(f));
  // The coefficients take 1200 x 1200 x 2 = 2880000 bytes. That is above the default of 1000000
  // and the 500000 of the second case, and below the 4000000 of the third, so both sides of the
  // limit are tried.
  for (std::optional<std::string> jpegmem : {std::optional<std::string>(), std::optional<std::string>("500"),
                                             std::optional<std::string>("4m")}) {
    SCOPED_TRACE(jpegmem.value_or("(unset)"));
    // Restored at the end of each round, so no setting reaches the next round or a later test.
    ScopedEnv env("JPEGMEM", jpegmem);
    std::string out = Scratch() + "/limit.ppm";
    Conversion run = Convert({"Corvo", in, out});
    EXPECT_EQ(run.result, 0) << run.stderrText;
    std::remove(out.c_str());
  }
}

}  // namespace
