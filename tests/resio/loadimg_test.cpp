// The load dispatch: the probe order, the reader each format reaches, the
// search along the texture path, and the failures that reach the caller as
// a null picture.
#include "resio/loadimg.h"

#include <filesystem>

#include "tests/fixtures/bmpwriter.h"
#include "tests/fixtures/iffwriter.h"
#include "tests/fixtures/pcxwriter.h"
#include "tests/fixtures/ppmwriter.h"
#include "tests/fixtures/tgawriter.h"
#include "tests/resio/readertest.h"

namespace {

using namespace readertest;

// LoadPicture on the bytes; checks that a failed load leaves nothing behind.
Picture* Load(const std::string& bytes, const std::string& name = "picture") {
  std::string path = WriteScratch(bytes, name);
  // The count is taken after the scratch file is written and just before the load, so a difference
  // can only come from LoadPicture itself. It is compared only on failure, because a loaded
  // picture keeps its blocks until the caller passes it to FreePicture.
  size_t before = CvLiveBlocks();
  Picture* p = LoadPicture(path.c_str());
  if (p == nullptr) {
    EXPECT_EQ(CvLiveBlocks(), before) << "a failed load left blocks behind";
  }
  return p;
}

// Only palette entry 1 has a colour and only pixel (0, 0) uses it, so finding C0 D0 E0 there shows
// that the index went through the palette. The form type is a parameter so that one picture can
// serve both as a file that loads and as a FORM that no reader takes.
std::string SmallIlbm(const std::string& formType) {
  iffwriter::IlbmFile iff;
  iff.image = iffwriter::MakeImage(2, 1, 2);
  iff.image.at(0, 0) = 1;
  iff.cmap = {{0, 0, 0}, {0xC0, 0xD0, 0xE0}, {0, 0, 0}, {0, 0, 0}};
  iff.formType = formType;
  return iffwriter::WriteIlbm(iff);
}

TEST(LoadPicture, EachFormatReachesItsReader) {
  struct Case {
    const char* what;
    std::string bytes;
    int32_t type;
    // The three colour bytes differ within each colour case, so swapped red and blue would show.
    // The grey file has one sample, 0x33, which must appear in all three components.
    Rgb firstPixel;
  } cases[] = {
      {"IFF", SmallIlbm("ILBM"), IMAGE_IFF, {0xC0, 0xD0, 0xE0}},
      {"BMP", fixtures::MakeBmp(2, 1, 24, {0x102030, 0}), IMAGE_BMP, {0x10, 0x20, 0x30}},
      {"PCX", fixtures::WritePcx(fixtures::MakePcx(2, 1, 8, 1, {1, 0}, {0, 0x405060})), IMAGE_PCX, {0x40, 0x50, 0x60}},
      {"TGA", fixtures::MakeTga(2, 1, 32, 0x20, {0x708090, 0}), IMAGE_TGA, {0x70, 0x80, 0x90}},
      {"PPM", fixtures::MakePpm(2, 1, {0xA0B0C0, 0}), IMAGE_PPM, {0xA0, 0xB0, 0xC0}},
      {"PGM", fixtures::WritePpm("P5", 2, 1, 255, {0x33, 0}), IMAGE_PPM, {0x33, 0x33, 0x33}},
  };
  for (const Case& c : cases) {
    Picture* p = Load(c.bytes);
    // This has to be an ASSERT, since the next lines read through p.
    ASSERT_NE(p, nullptr) << c.what;
    EXPECT_EQ(p->imageType, c.type) << c.what;
    EXPECT_EQ(At(p, 0, 0), c.firstPixel) << c.what;
    FreePicture(p);
  }
}

TEST(LoadPicture, FilesNoReaderTakesFail) {
  std::string tga16 = fixtures::MakeTga(1, 1, 24, 0, {0});
  // Byte 16 of a Targa header is the pixel depth. It is patched in a finished 24-bit file, so the
  // depth is the only thing wrong with it.
  tga16[16] = 16;
  fixtures::PcxFile pcx1 = fixtures::MakePcx(2, 1, 8, 1, {1, 0}, {0, 0x405060});
  // This is the same picture that loads in EachFormatReachesItsReader, so the refusal comes from
  // the version alone.
  pcx1.version = 1;
  fixtures::BmpFile badBmp;
  badBmp.headerSize = 64;
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"FORM without ILBM is tried further and matches nothing", SmallIlbm("PBM ")},
      {"BM with an unknown header", fixtures::WriteBmp(badBmp)},
      {"GIF", "GIF89a\1\0\1\0\0\0\0;"},
      {"little-endian TIFF", std::string("II*\0\x08\0\0\0", 8)},
      {"big-endian TIFF", std::string("MM\0*\0\0\0\x08", 8)},
      {"PCX version 1", fixtures::WritePcx(pcx1)},
      {"TGA with 16 bits", tga16},
      {"PPM with a comment", "P6\n#\n1 1\n255\n\1\2\3"},
      {"text", "pictures.lst\n"},
  };
  for (const Case& c : cases) {
    Picture* p = Load(c.bytes);
    EXPECT_EQ(p, nullptr) << c.what;
    // When the test passes, p is null here. The call releases a picture that was loaded against
    // expectation, after which the remaining cases still run.
    FreePicture(p);
  }
}

TEST(LoadPicture, NamesThatCannotBeLoaded) {
  EXPECT_EQ(LoadPicture(nullptr), nullptr);
  EXPECT_EQ(LoadPicture(""), nullptr);
  EXPECT_EQ(LoadPicture("no such picture.bmp"), nullptr);
}

TEST(LoadPicture, NamesUpTo255CharactersFitTheRecordLongerOnesFail) {
  std::string dir = lantern_test::MakeScratchDir("long");
  std::string bytes = fixtures::MakeBmp(1, 1, 24, {0x010203});
  // Folders of 50 characters until the name is 255 characters long.
  std::string path = dir;
  // Each turn adds 51 characters, a slash and 50 letters, and the loop ends once the path has at
  // least 203. From a start of 40 the lengths run 91, 142, 193, 244. A turn begins at 202 at most
  // and so ends at 253 at most, which leaves room for a slash and one letter of file name. Each
  // folder is created before the next because create_directory makes a single level.
  while (path.size() + 51 < 255 - 1) {
    path += "/" + std::string(50, 'd');
    std::filesystem::create_directory(path);
  }
  std::string name = path + "/" + std::string(255 - path.size() - 1, 'f');
  ASSERT_EQ(name.size(), 255u);
  ASSERT_TRUE(lantern_test::WriteFile(name, bytes));
  Picture* p = LoadPicture(name.c_str());
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->fileName, name.c_str());
  FreePicture(p);
  // The longer file really is written, so the null result comes from the length of the name and
  // not from a file that could not be found.
  std::string longer = name + "x";
  ASSERT_TRUE(lantern_test::WriteFile(longer, bytes));
  EXPECT_EQ(LoadPicture(longer.c_str()), nullptr);
}

TEST(LoadPicture, SearchesTheTexturePathAndKeepsTheNameAsPassed) {
  std::string dir = lantern_test::MakeScratchDir("textures");
  // The file lies directly in the texture folder while the load asks for elsewhere/found.ppm, so
  // it can only be found there without the folder part of the name.
  ASSERT_TRUE(lantern_test::WriteFile(dir + "/found.ppm", fixtures::MakePpm(1, 1, {0x123456})));
  ASSERT_TRUE(win::WritePrivateProfileStringA("Paths", "TexturesPaths", dir.c_str(), "corvo.ini"));
  Picture* p = LoadPicture("elsewhere/found.ppm");
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->fileName, "elsewhere/found.ppm");
  EXPECT_EQ(At(p, 0, 0), (Rgb{0x12, 0x34, 0x56}));
  FreePicture(p);
  // A null value removes the key, so later tests do not search this folder.
  ASSERT_TRUE(win::WritePrivateProfileStringA("Paths", "TexturesPaths", nullptr, "corvo.ini"));
}

TEST(LoadPicture, NoMemoryForTheRecordFails) {
  std::string path = WriteScratch(fixtures::MakePpm(1, 1, {0}));
  size_t before = CvLiveBlocks();
  // The failure is armed only after the scratch file is written and the blocks are counted, so
  // that it strikes inside LoadPicture. Passing 0 switches it off again.
  CvFailAllocation(1);
  EXPECT_EQ(LoadPicture(path.c_str()), nullptr);
  CvFailAllocation(0);
  EXPECT_EQ(CvLiveBlocks(), before);
}

}  // namespace
