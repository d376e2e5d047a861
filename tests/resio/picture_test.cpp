// The Picture's shared storage: plane sets, the readers over them and over
// RGB buffers, and the release of a picture.
#include <gtest/gtest.h>

#include <span>

#include "corvokit/corvokit.h"
#include "platform/win.h"
#include "resio/pictops.h"

namespace {

// The record comes from the heap because FreePicture releases the record itself along with its
// buffers; a Picture on the stack could not be handed to it.
Picture* NewPicture() { return static_cast<Picture*>(CvAlloc("picture_test", __LINE__, sizeof(Picture), 1)); }

struct Rgb {
  int red, green, blue;
  bool operator==(const Rgb&) const = default;
};

// Goes through the picture's own readPixel pointer, so a test must set that first. `result`
// receives the reader's return value: the colour index from the palette readers, 1 from the RGB
// ones. The spare byte is dropped, so tests that care about it call the reader directly.
Rgb Read(Picture* p, int x, int y, int* result = nullptr) {
  PixelRGB out{};
  int r = p->readPixel(&out, p, x, y);
  if (result) *result = r;
  return {out.red, out.green, out.blue};
}

// A row takes two bytes for each started group of 16 pixels: width 17 needs two groups, so 4
// bytes, and 32767 needs 2048 groups, so 4096 bytes.
TEST(PlaneSet, RowsArePaddedToSixteenPixels) {
  struct Case {
    int width, bytesPerRow;
  } cases[] = {{0, 0}, {1, 2}, {8, 2}, {16, 2}, {17, 4}, {32, 4}, {33, 6}, {320, 40}, {32767, 4096}};
  for (const Case& c : cases) {
    PlaneSet set;
    // Any non-null value would do here; it is never dereferenced.
    set.plane[3] = reinterpret_cast<uint8_t*>(&set);  // must be cleared
    InitPlaneSet(&set, 5, c.width, 7);
    EXPECT_EQ(set.bytesPerRow, c.bytesPerRow) << "width " << c.width;
    EXPECT_EQ(set.rows, 7);
    EXPECT_EQ(set.planeCount, 5);
    for (uint8_t* plane : set.plane) EXPECT_EQ(plane, nullptr);
  }
}

TEST(PlaneSet, PlanesFollowEachOtherInOneBlock) {
  PlaneSet set;
  ASSERT_EQ(AllocPlaneSet(&set, 20, 3, 4), 1);
  // A width of 20 rounds up to 32 pixels, or 4 bytes. Three rows make 12 bytes a plane, and the
  // four planes together 48 bytes.
  EXPECT_EQ(set.bytesPerRow, 4);
  for (int i = 1; i < 4; i++) EXPECT_EQ(set.plane[i], set.plane[i - 1] + 4 * 3);
  for (int i = 4; i < MAX_PLANES; i++) EXPECT_EQ(set.plane[i], nullptr);
  // Reading all 48 bytes through plane 0 works only because the planes share one block with no
  // gaps.
  for (int i = 0; i < 4 * 12; i++) EXPECT_EQ(set.plane[0][i], 0) << "zero-filled";
  FreePlaneSet(&set);
  for (uint8_t* plane : set.plane) EXPECT_EQ(plane, nullptr);
  FreePlaneSet(&set);  // a second release does nothing
}

TEST(PlaneSet, IndexBitsGoToTheirPlanesLeftmostPixelInTheTopBit) {
  PlaneSet set;
  ASSERT_EQ(AllocPlaneSet(&set, 16, 2, 3), 1);
  SetPlaneIndex(&set, 0, 1, 5);  // planes 0 and 2
  // Pixel (0, 1) lies at byte 1 * 2 + 0 = 2 of each plane, and x = 0 is the top bit, 0x80.
  EXPECT_EQ(set.plane[0][2], 0x80);
  EXPECT_EQ(set.plane[1][2], 0x00);
  EXPECT_EQ(set.plane[2][2], 0x80);
  SetPlaneIndex(&set, 9, 0, 2);
  // Pixel 9 falls in byte 9 / 8 = 1, at bit 0x80 >> 1 = 0x40. Index 2 has only bit 1 set, so it
  // shows in plane 1.
  EXPECT_EQ(set.plane[1][1], 0x40);
  EXPECT_EQ(GetPlaneIndex(&set, 0, 1), 5u);
  EXPECT_EQ(GetPlaneIndex(&set, 9, 0), 2u);
  EXPECT_EQ(GetPlaneIndex(&set, 1, 1), 0u);
  SetPlaneIndex(&set, 0, 1, 2);  // clears the bits no longer set
  EXPECT_EQ(GetPlaneIndex(&set, 0, 1), 2u);
  EXPECT_EQ(set.plane[0][2], 0x00);
  // Bits above the plane count are dropped.
  SetPlaneIndex(&set, 15, 1, 0xFF);
  EXPECT_EQ(GetPlaneIndex(&set, 15, 1), 7u);
  FreePlaneSet(&set);
}

TEST(PlaneSet, AllocationFailureLeavesNoPlanes) {
  PlaneSet set;
  // Only the first global allocation from here on fails. ClearAll follows at once so that the
  // fault cannot reach later allocations.
  win::faults::FailNth(win::faults::Kind::GlobalMemory, 1);
  EXPECT_EQ(AllocPlaneSet(&set, 64, 64, 8), 0);
  win::faults::ClearAll();
  EXPECT_EQ(set.plane[0], nullptr);
  // The faults are off by now, so this refusal comes from the plane count, which would run past
  // the pointer array.
  EXPECT_EQ(AllocPlaneSet(&set, 8, 1, MAX_PLANES + 1), 0);
  EXPECT_EQ(set.plane[0], nullptr);
  FreePlaneSet(&set);
}

// Each test gets a fresh record and hangs its buffers on it; TearDown releases them all, so the
// tests free nothing themselves.
class PlanarPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    p = NewPicture();
    ASSERT_NE(p, nullptr);
  }
  // gtest runs this even when the assertion in SetUp failed; FreePicture accepts the null pointer
  // that is left then.
  void TearDown() override { FreePicture(p); }
  Picture* p = nullptr;
};

TEST_F(PlanarPicture, IndexReaderCopiesTheWholeEntryAndReturnsTheIndex) {
  ASSERT_EQ(AllocPlaneSet(&p->planes, 8, 1, 2), 1);
  ASSERT_EQ(AllocPalette(p, 4, "picture_test", __LINE__), 1);
  p->palette[3] = {10, 20, 30, 40};
  p->readPixel = ReadPlanarIndex;
  SetPlaneIndex(&p->planes, 2, 0, 3);
  PixelRGB out{};
  EXPECT_EQ(ReadPlanarIndex(&out, p, 2, 0), 3);
  EXPECT_EQ(out.red, 10);
  EXPECT_EQ(out.green, 20);
  EXPECT_EQ(out.blue, 30);
  EXPECT_EQ(out.spare, 40);
}

TEST_F(PlanarPicture, IndexBeyondThePaletteReadsBlack) {
  // Five planes but a palette of three entries, as a short colour map gives.
  ASSERT_EQ(AllocPlaneSet(&p->planes, 8, 1, 5), 1);
  ASSERT_EQ(AllocPalette(p, 3, "picture_test", __LINE__), 1);
  // Bright entries make sure that a black result comes from the range check and not from an entry
  // that happens to be black.
  for (auto& e : std::span(p->palette, 3)) e = {200, 200, 200, 0};
  p->readPixel = ReadPlanarIndex;
  SetPlaneIndex(&p->planes, 0, 0, 2);
  // Index 3 is the first one past a palette of three. The colour turns black, but the reader still
  // returns 3.
  SetPlaneIndex(&p->planes, 1, 0, 3);
  SetPlaneIndex(&p->planes, 2, 0, 31);
  int index = 0;
  EXPECT_EQ(Read(p, 0, 0), (Rgb{200, 200, 200}));
  EXPECT_EQ(Read(p, 1, 0, &index), (Rgb{0, 0, 0}));
  EXPECT_EQ(index, 3);
  EXPECT_EQ(Read(p, 2, 0), (Rgb{0, 0, 0}));
  // Index 31 is below 32, so it is not a half-bright code, and this reader must check it against
  // the palette size too.
  p->readPixel = ReadPlanarHalfBrite;
  EXPECT_EQ(Read(p, 2, 0), (Rgb{0, 0, 0}));
}

TEST_F(PlanarPicture, HalfBriteHalvesTheBaseEntry) {
  ASSERT_EQ(AllocPlaneSet(&p->planes, 8, 1, 6), 1);
  ASSERT_EQ(AllocPalette(p, 32, "picture_test", __LINE__), 1);
  p->palette[5] = {201, 100, 7, 0};
  p->readPixel = ReadPlanarHalfBrite;
  // 0x25 is 32 + 5: the sixth plane asks for half of entry 5. The halves round down, so 201 gives
  // 100 and 7 gives 3.
  SetPlaneIndex(&p->planes, 0, 0, 0x25);
  SetPlaneIndex(&p->planes, 1, 0, 0x05);
  int index = 0;
  EXPECT_EQ(Read(p, 0, 0, &index), (Rgb{100, 50, 3}));
  EXPECT_EQ(index, 0x25);
  EXPECT_EQ(Read(p, 1, 0, &index), (Rgb{201, 100, 7}));
  EXPECT_EQ(index, 0x05);
}

TEST_F(PlanarPicture, RgbPlanesCarryTheHighBitsOfEachComponent) {
  ASSERT_EQ(AllocPlaneSet(&p->planes, 8, 1, 12), 1);
  p->componentBits = 4;
  p->componentShift = 4;
  // The lowest plane of a component is worth 16, and each plane above it twice as much. All four
  // give 16 + 32 + 64 + 128 = 240, so full intensity stays below 255.
  p->componentBase = 16;
  p->redPlanes = &p->planes.plane[0];
  p->greenPlanes = &p->planes.plane[4];
  p->bluePlanes = &p->planes.plane[8];
  p->readPixel = ReadPlanarRgb;
  SetPlaneIndex(&p->planes, 0, 0, 0x001);   // red plane 0
  SetPlaneIndex(&p->planes, 1, 0, 0x00F);   // all red planes
  // Hex digits line up with the components: A goes to planes 4 to 7, so green is 10 * 16 = 160,
  // and 5 goes to planes 8 to 11, so blue is 5 * 16 = 80.
  SetPlaneIndex(&p->planes, 2, 0, 0x5A0);   // green 1010b, blue 0101b
  SetPlaneIndex(&p->planes, 3, 0, 0xFFF);
  // Starting from non-zero values shows that the reader writes the spare byte itself and does not
  // leave it as it was.
  PixelRGB out{1, 2, 3, 4};
  EXPECT_EQ(ReadPlanarRgb(&out, p, 0, 0), 1);
  EXPECT_EQ(out.red, 16);
  EXPECT_EQ(out.spare, 0);
  EXPECT_EQ(Read(p, 1, 0), (Rgb{240, 0, 0}));
  EXPECT_EQ(Read(p, 2, 0), (Rgb{0, 160, 80}));
  EXPECT_EQ(Read(p, 3, 0), (Rgb{240, 240, 240}));
}

TEST_F(PlanarPicture, RgbBufferReaderCopiesAllFourBytes) {
  p->width = 3;
  p->height = 2;
  // The buffer size comes from the picture's width and height, so both must be set before this
  // call.
  ASSERT_EQ(AllocRgbBuffer(p, "picture_test", __LINE__), 1);
  // Rows follow each other without padding, four bytes a pixel: pixel (2, 1) starts at (1 * 3 + 2)
  // * 4 = 20.
  uint8_t* px = p->rgbBuffer + (1 * 3 + 2) * 4;
  px[0] = 1, px[1] = 2, px[2] = 3, px[3] = 4;
  PixelRGB out{};
  EXPECT_EQ(ReadRgbBuffer(&out, p, 2, 1), 1);
  EXPECT_EQ(out.red, 1);
  EXPECT_EQ(out.green, 2);
  EXPECT_EQ(out.blue, 3);
  EXPECT_EQ(out.spare, 4);
}

TEST(FreePicture, ReleasesEveryBufferAndTheRecord) {
  FreePicture(nullptr);
  // Counted before the record is allocated, so the final comparison covers the record as well as
  // its four buffers.
  size_t before = CvLiveBlocks();
  Picture* p = NewPicture();
  ASSERT_NE(p, nullptr);
  p->width = 4;
  p->height = 4;
  ASSERT_EQ(AllocPlaneSet(&p->planes, 4, 4, 2), 1);
  ASSERT_EQ(AllocPalette(p, 16, "picture_test", __LINE__), 1);
  ASSERT_EQ(AllocRgbBuffer(p, "picture_test", __LINE__), 1);
  p->pixels = AllocGlobalBlock(64);
  ASSERT_NE(p->pixels, nullptr);
  FreePicture(p);
  EXPECT_EQ(CvLiveBlocks(), before);
}

}  // namespace
