// SamplePixel: the window pixel of the reduced picture, box averages and the
// background beyond the reduced picture.
#include "tests/display/harness.h"

namespace display_test {
namespace {

// Checks what SamplePixel writes for one window pixel. A test points currentPicture at a picture
// it has built, sets sizeMode, then calls Sample, which gives back the record SamplePixel filled
// in. Both settings are globals, so TearDown restores them after each test. It also expects a zero
// count of outside reads, which makes every test here a bounds check as well.
class SamplingTest : public ::testing::Test {
 protected:
  void TearDown() override {
    currentPicture = nullptr;
    sizeMode = 1;
    // Checked before the reset, so that a stray read fails the test that made it and does not
    // carry over to the next one.
    EXPECT_EQ(OutsideReads(), 0);
    OutsideReads() = 0;
  }
  // Takes the row first, whereas Pattern takes the column first. The start values differ from the
  // background grey, and the 77 shows whether the spare byte was written.
  static PixelRGB Sample(int y, int x, PixelRGB start = {1, 2, 3, 77}) {
    PixelRGB out = start;
    SamplePixel(y, x, &out);
    return out;
  }
};

TEST_F(SamplingTest, ActualSizePassesTheWholeRecordThrough) {
  auto pic = MakeRgbPicture(3, 2, Pattern);
  currentPicture = &pic->picture;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      PixelRGB out = Sample(y, x);
      EXPECT_EQ((Rgb{out.red, out.green, out.blue}), Pattern(x, y));
      EXPECT_EQ(out.spare, uint8_t(x + y)) << "the reader's spare byte passes through";
    }
  }
}

TEST_F(SamplingTest, HalfSizeAveragesTwoByTwoBlocksAndDropsTheOddColumnAndRow) {
  // 5 x 3 at sizeMode 2: the reduced picture is 2 x 1.
  auto pic = MakeRgbPicture(5, 3, [](int x, int y) { return Rgb{uint8_t(10 * x + 100 * y), uint8_t(x), 9}; });
  currentPicture = &pic->picture;
  sizeMode = 2;
  PixelRGB p00 = Sample(0, 0);
  // The block covers columns 0 and 1 of rows 0 and 1: 220 / 4 = 55.
  EXPECT_EQ(p00.red, (0 + 10 + 100 + 110) / 4);
  EXPECT_EQ(p00.green, (0 + 1 + 0 + 1) / 4);
  EXPECT_EQ(p00.blue, 9);
  EXPECT_EQ(p00.spare, 77) << "the spare byte of the out-record is left alone";
  // Row 0, column 1, which covers source columns 2 and 3: 300 / 4 = 75 for red, and 10 / 4 = 2 for
  // green.
  PixelRGB p10 = Sample(0, 1);
  EXPECT_EQ(p10.red, (20 + 30 + 120 + 130) / 4);
  EXPECT_EQ(p10.green, (2 + 3 + 2 + 3) / 4);
  // Column 4 and row 2 are never shown: the pixels they would start are background.
  for (auto [y, x] : {std::pair{0, 2}, std::pair{1, 0}, std::pair{1, 1}}) {
    PixelRGB out = Sample(y, x);
    EXPECT_EQ((Rgb{out.red, out.green, out.blue}), (Rgb{192, 192, 192})) << x << "," << y;
  }
}

TEST_F(SamplingTest, BoxAverageDropsTheRemainder) {
  // Nine reds summing to 1000 at sizeMode 3 give 111.
  const uint8_t reds[9] = {200, 200, 200, 100, 100, 100, 50, 50, 0};
  auto pic = MakeRgbPicture(3, 3, [&](int x, int y) { return Rgb{reds[y * 3 + x], 255, 1}; });
  currentPicture = &pic->picture;
  sizeMode = 3;
  PixelRGB out = Sample(0, 0);
  EXPECT_EQ(out.red, 111);
  // Nine times 255 is 2295, so the sums need more than a byte even though the average fits in one.
  EXPECT_EQ(out.green, 255);
  EXPECT_EQ(out.blue, 1);
}

TEST_F(SamplingTest, EveryDivisorAveragesItsBlock) {
  struct Case {
    int n;
    int x, y;
  };
  auto pic = MakeRgbPicture(17, 13, Pattern);
  currentPicture = &pic->picture;
  // The first four cases are the last whole block for their divisor. At 3, 17 x 13 reduces to 5 x
  // 4, so the last pixel is 4,3.
  for (Case c : {Case{1, 16, 12}, Case{2, 7, 5}, Case{3, 4, 3}, Case{4, 3, 2}, Case{4, 0, 0}}) {
    sizeMode = c.n;
    int r = 0, g = 0, b = 0;
    for (int i = 0; i < c.n; ++i) {
      for (int j = 0; j < c.n; ++j) {
        Rgb p = Pattern(c.x * c.n + j, c.y * c.n + i);
        r += p.r;
        g += p.g;
        b += p.b;
      }
    }
    int area = c.n * c.n;
    PixelRGB out = Sample(c.y, c.x);
    EXPECT_EQ((Rgb{out.red, out.green, out.blue}), (Rgb{uint8_t(r / area), uint8_t(g / area), uint8_t(b / area)}))
        << "sizeMode " << c.n;
  }
}

TEST_F(SamplingTest, PixelsOutsideTheReducedPictureAreBackgroundAndNeverRead) {
  auto pic = MakeRgbPicture(7, 5, Pattern);
  currentPicture = &pic->picture;
  for (int n = 1; n <= 4; ++n) {
    sizeMode = n;
    // The first two are one past the right and bottom edges: at n = 2, 7 x 5 reduces to 3 x 2, so
    // column 3 and row 2 are outside.
    for (auto [y, x] : {std::pair{0, 7 / n}, std::pair{5 / n, 0}, std::pair{-1, 0}, std::pair{0, -1},
                        std::pair{100, 100}}) {
      PixelRGB out = Sample(y, x);
      EXPECT_EQ((Rgb{out.red, out.green, out.blue}), (Rgb{192, 192, 192})) << "n " << n << " at " << x << "," << y;
    }
  }
  currentPicture = nullptr;
  PixelRGB out = Sample(0, 0);
  EXPECT_EQ((Rgb{out.red, out.green, out.blue}), (Rgb{192, 192, 192})) << "no picture";
}

TEST_F(SamplingTest, ADivisorOutsideOneToFourIsHeldToThatRange) {
  auto pic = MakeRgbPicture(8, 8, Pattern);
  currentPicture = &pic->picture;
  sizeMode = 0;
  EXPECT_EQ(SizeDivisor(), 1);
  sizeMode = 9;
  EXPECT_EQ(SizeDivisor(), 4);
  // Held to 4, the 8 x 8 picture still shows 2 x 2 pixels.
  PixelRGB inside = Sample(1, 1);
  // An unlimited divisor of 9 would reduce 8 x 8 to nothing and make this pixel background too.
  EXPECT_NE((Rgb{inside.red, inside.green, inside.blue}), (Rgb{192, 192, 192}));
  PixelRGB outside = Sample(2, 0);
  EXPECT_EQ((Rgb{outside.red, outside.green, outside.blue}), (Rgb{192, 192, 192}));
}

}  // namespace
}  // namespace display_test
