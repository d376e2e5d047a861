// The JPEG route of LoadPicture: the conversion to a temporary PPM file and
// its reading, against the library's own decode; the temporary file's place
// and its removal on every path; the names the route hands to the converter.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "resio/loadimg.h"
#include "tests/resio/jpegtest.h"
#include "tests/resio/readertest.h"

namespace {

using fixtures::JpegColor;
using fixtures::JpegFile;
using namespace jpegtest;
using readertest::At;
using readertest::Rgb;

// Every test checks that the temporary folder is as empty afterwards as the
// test main made it, and that the object runtime holds no more blocks.
class JpegRoute : public ::testing::Test {
 protected:
  void SetUp() override { blocks_ = CvLiveBlocks(); }
  void TearDown() override {
    EXPECT_EQ(Entries(lantern_test::TempDir()), std::vector<std::string>{}) << "a temporary file is left behind";
    EXPECT_EQ(CvLiveBlocks(), blocks_);
  }

  // LoadPicture with the converter's messages kept from the test output.
  Picture* Load(const std::string& name, std::string* messages = nullptr) {
    ::testing::internal::CaptureStderr();
    Picture* p = LoadPicture(name.c_str());
    std::string text = ::testing::internal::GetCapturedStderr();
    if (messages) *messages = text;
    return p;
  }

  // Every pixel equals the library's decode of the same bytes; grey samples
  // read back as grey.
  void ExpectLibraryPixels(Picture* p, const std::string& jpeg) {
    fixtures::DecodedJpeg d = fixtures::DecodeJpeg(jpeg);
    ASSERT_EQ(p->width, d.width);
    ASSERT_EQ(p->height, d.height);
    EXPECT_EQ(p->imageType, IMAGE_PPM);
    EXPECT_EQ(p->depth, 24);
    int mismatches = 0;
    for (int y = 0; y < d.height; y++) {
      for (int x = 0; x < d.width; x++) {
        const uint8_t* s = &d.samples[(size_t(y) * d.width + x) * d.components];
        Rgb want = d.components == 1 ? Rgb{s[0], s[0], s[0]} : Rgb{s[0], s[1], s[2]};
        if (At(p, x, y) != want && mismatches++ < 5) ADD_FAILURE() << "pixel " << x << ", " << y;
      }
    }
    EXPECT_EQ(mismatches, 0);
  }

 private:
  size_t blocks_ = 0;
};

TEST_F(JpegRoute, PicturesLoadAsTheLibraryDecodesThem) {
  JpegFile progressive = Make(45, 30), arithmetic = Make(20, 21), restarts = Make(64, 40);
  progressive.progressive = true;
  arithmetic.arithmetic = true;
  restarts.restartRows = 1;
  JpegFile grayProgressive = Make(17, 9, JpegColor::Gray);
  grayProgressive.progressive = true;
  struct Case {
    const char* name;
    JpegFile file;
  } cases[] = {
      {"baseline", Make(37, 23)},           {"one pixel", Make(1, 1)},
      {"progressive", progressive},         {"arithmetic", arithmetic},
      {"restart markers", restarts},        {"grey", Make(19, 11, JpegColor::Gray)},
      {"grey progressive", grayProgressive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string jpeg = fixtures::WriteJpeg(c.file);
    Picture* p = Load(WriteScratch("route.jpg", jpeg));
    ASSERT_NE(p, nullptr);
    ExpectLibraryPixels(p, jpeg);
    FreePicture(p);
  }
}

// A file that is cut short or carries corrupt data loads, padded as the
// library pads it; the rest fail. None ends the process or leaves a file.
TEST_F(JpegRoute, DamagedAndHostileFilesLoadOrFailCleanly) {
  std::string good = fixtures::WriteJpeg(Make(160, 120));
  std::string corrupt = good;
  for (size_t i = good.size() / 2; i < good.size() / 2 + 30; i++) corrupt[i] = char(i * 37);
  std::string absurd = good;
  for (size_t i = 0; i + 8 < absurd.size(); i++) {
    if (uint8_t(absurd[i]) == 0xFF && uint8_t(absurd[i + 1]) == 0xC0) {
      absurd[i + 5] = absurd[i + 7] = char(0xFF);
      absurd[i + 6] = absurd[i + 8] = char(0xDC);  // 65500 x 65500
      break;
    }
  }
  struct Case {
    const char* name;
    std::string bytes;
    bool loads;
    const char* message;  // the converter's last line on stderr, when it fails there
  } cases[] = {
      {"one byte 0xFF", "\xFF", false, "Not a JPEG file: starts with 0xff 0xff"},
      {"0xFF then text", "\xFFnot a picture", false, "Not a JPEG file: starts with 0xff 0x6e"},
      {"header only", good.substr(0, 200), false, nullptr},
      {"cut short", good.substr(0, good.size() / 2), true, nullptr},
      {"cut before the end marker", good.substr(0, good.size() - 2), true, nullptr},
      {"corrupt data", corrupt, true, nullptr},
      {"absurd size", absurd, false, "Picture of 65500 x 65500 pixels is too large to load"},
      {"CMYK", fixtures::WriteJpeg(Make(8, 8, JpegColor::Cmyk)), false, "PPM output must be grayscale or RGB"},
      {"YCCK", fixtures::WriteJpeg(Make(8, 8, JpegColor::Ycck)), false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string messages;
    Picture* p = Load(WriteScratch("hostile.jpg", c.bytes), &messages);
    EXPECT_EQ(p != nullptr, c.loads) << messages;
    if (p != nullptr) ExpectLibraryPixels(p, c.bytes);
    if (c.message) {
      EXPECT_TRUE(messages.ends_with(std::string(c.message) + "\n")) << messages;
    }
    FreePicture(p);
    EXPECT_EQ(Entries(lantern_test::TempDir()), std::vector<std::string>{});
  }
}

TEST_F(JpegRoute, NameBeginningWithADashConverts) {
  std::string jpeg = fixtures::WriteJpeg(Make(5, 4));
  WriteScratch("-x.jpg", jpeg);
  char* old = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(Scratch().c_str()), 0);
  Picture* p = Load("-x.jpg");
  EXPECT_EQ(chdir(old), 0);
  std::free(old);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->fileName, "-x.jpg");
  ExpectLibraryPixels(p, jpeg);
  FreePicture(p);
}

TEST_F(JpegRoute, PictureFoundOnlyAlongTheTexturePathLoads) {
  std::string dir = lantern_test::MakeScratchDir("jpeg-textures");
  std::string jpeg = fixtures::WriteJpeg(Make(6, 6));
  ASSERT_TRUE(lantern_test::WriteFile(dir + "/found.jpg", jpeg));
  ASSERT_TRUE(win::WritePrivateProfileStringA("Paths", "TexturesPaths", dir.c_str(), "corvo.ini"));
  Picture* p = Load("elsewhere/found.jpg");
  ASSERT_TRUE(win::WritePrivateProfileStringA("Paths", "TexturesPaths", nullptr, "corvo.ini"));
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->fileName, "elsewhere/found.jpg");
  ExpectLibraryPixels(p, jpeg);
  FreePicture(p);
}

// The temporary file goes to the Base folder of corvo.ini when one is named
// (shown by taking the temporary folder away), else to the temporary folder
// (also when the Base folder cannot take it). A file lying at the old fixed
// name in the Base folder is neither read nor touched.
TEST_F(JpegRoute, TemporaryFileGoesToTheBaseFolderOrTheTemporaryFolder) {
  std::string base = lantern_test::MakeScratchDir("jpeg-base");
  ASSERT_TRUE(lantern_test::WriteFile(base + "/tmp.ppm", "P6\n1 1\n255\nabc"));
  std::string jpeg = fixtures::WriteJpeg(Make(7, 5));
  std::string in = WriteScratch("base.jpg", jpeg);
  std::string tmp = lantern_test::TempDir();
  struct Case {
    const char* name;
    std::string base;
    std::string tmpdir;
    bool loads;
  } cases[] = {
      {"Base folder", base, "/nonexistent-lantern-folder", true},
      {"Base folder written with backslashes", base + "\\", "/nonexistent-lantern-folder", true},
      {"missing Base folder", base + "/missing", tmp, true},
      {"no Base", "", tmp, true},
      {"neither", base + "/missing", "/nonexistent-lantern-folder", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(win::WritePrivateProfileStringA("Paths", "Base", c.base.empty() ? nullptr : c.base.c_str(),
                                                "corvo.ini"));
    ScopedEnv env("TMPDIR", c.tmpdir);
    Picture* p = Load(in);
    EXPECT_EQ(p != nullptr, c.loads);
    if (p != nullptr) ExpectLibraryPixels(p, jpeg);
    FreePicture(p);
    EXPECT_EQ(Entries(base), std::vector<std::string>{"tmp.ppm"});
  }
  ASSERT_TRUE(win::WritePrivateProfileStringA("Paths", "Base", nullptr, "corvo.ini"));
  EXPECT_EQ(lantern_test::ReadFile(base + "/tmp.ppm"), "P6\n1 1\n255\nabc");
}

TEST_F(JpegRoute, PicdumpOnAFileStartingWithFFThatIsNoJpegFails) {
  std::string in = WriteScratch("notjpeg.bin", "\xFF\x01\x02 no picture here");
  std::string out = Scratch() + "/picdump.err";
  std::string command = std::string(LANTERN_BINARY_DIR) + "/tools/picdump/picdump '" + in + "' /dev/null 2>'" + out + "'";
  int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  std::string err = lantern_test::ReadFile(out);
  EXPECT_NE(err.find("Cannot load file"), std::string::npos) << err;
}

}  // namespace
