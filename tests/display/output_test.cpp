// The two render-output classes on their own: the ordered dither and colour
// table of ColorToWnd, the grey rows, the noise of ColToWnd24, and what they
// do with incomplete messages.
#include "tests/display/harness.h"

namespace display_test {
namespace {

using namespace win;

class OutputTest : public DisplayFixture {
 protected:
  // Draws `pic` at actual size through the render path and returns the window.
  std::vector<Rgb> Draw(TestPicture* pic) {
    Show(pic);
    DrawPicture(&displayContext);
    return WindowPixels();
  }
  Rgb At(const std::vector<Rgb>& pixels, int x, int y) const {
    return pixels[size_t(y) * displaySettings.clientWidth + x];
  }
};

TEST(OrderedDither, OffsetsOfTheDefaultAmount) {
  OrderedDither d = OrderedDitherFor(64);
  EXPECT_EQ(d.level, 21);
  EXPECT_EQ(d.mask, 15);
  EXPECT_EQ(d.half, 7);
  EXPECT_EQ(DitherOffset(d, 0, 0), 21);
  EXPECT_EQ(DitherOffset(d, 1, 0), 7);
  EXPECT_EQ(DitherOffset(d, 1, 1), 15);
  EXPECT_EQ(DitherOffset(d, 0, 1), 0);
  OrderedDither none = OrderedDitherFor(0);
  EXPECT_EQ(none.level + none.mask + none.half, 0);
  OrderedDither full = OrderedDitherFor(255);
  EXPECT_EQ(full.mask, 59);  // 255 * 15 / 64
  EXPECT_EQ(full.level, 87);
}

TEST_F(OutputTest, DitheredColoursOnThePaletteDisplay) {
  StartDisplay(8, 100, 4);
  struct Case {
    Rgb record;
    int x, y;
    Rgb shown;
  };
  // (250, 250, 250) becomes code 0xFF with and without its offset; (90, 90,
  // 90) crosses to the next red and green level only where an offset is added.
  const Case cases[] = {
      {{250, 250, 250}, 0, 0, {255, 255, 255}}, {{250, 250, 250}, 0, 1, {255, 255, 255}},
      {{100, 100, 100}, 1, 1, {109, 109, 85}},  {{100, 100, 100}, 1, 0, {109, 109, 85}},
      {{90, 90, 90}, 0, 0, {109, 109, 85}},     {{90, 90, 90}, 1, 0, {109, 109, 85}},
      {{90, 90, 90}, 1, 1, {109, 109, 85}},     {{90, 90, 90}, 0, 1, {72, 72, 85}},
      {{0, 0, 0}, 0, 1, {0, 0, 0}},             {{240, 10, 60}, 0, 0, {255, 0, 85}},
  };
  for (const Case& c : cases) {
    auto pic = MakeRgbPicture(100, 4, [&](int, int) { return c.record; });
    std::vector<Rgb> seen = Draw(pic.get());
    EXPECT_EQ(At(seen, c.x, c.y), c.shown) << c.record << " at " << c.x << "," << c.y;
  }
}

TEST_F(OutputTest, ColourTableMapsEveryCodeToItselfWithTheCubePalette) {
  StartDisplay(8, 256, 4);
  displaySettings.renderTemplate.ditherAmount = 0;  // no offsets: each record is its own code
  auto pic = MakeRgbPicture(256, 2, [](int x, int) { return Cube(x); });
  std::vector<Rgb> seen = Draw(pic.get());
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(At(seen, code, 0), Cube(code)) << "code " << code;
    EXPECT_EQ(At(seen, code, 1), Cube(code)) << "code " << code;
  }
}

// Without a palette of our own (the window surface failed at start) the
// rows are drawn in grey.
TEST_F(OutputTest, GreyRowsWithoutThePaletteOfTheWindowSurface) {
  for (int bpp : {8, 24}) {
    StartDisplay(bpp, 100, 4);
    paletteActive = 0;
    const Rgb colours[] = {{0, 0, 0}, {255, 255, 255}, {128, 128, 128}, {10, 200, 90}};
    auto pic = MakeRgbPicture(100, 2, [&](int x, int) { return colours[(x / 2) % 4]; });
    std::vector<Rgb> seen = Draw(pic.get());
    if (bpp == 8) {
      // Row 1, even columns carry no offset: index 181 + the grey level / 4,
      // an entry of the cube palette in code order.
      EXPECT_EQ(At(seen, 0, 1), Cube(181));
      EXPECT_EQ(At(seen, 2, 1), Cube(244));
      EXPECT_EQ(At(seen, 4, 1), Cube(213));
      EXPECT_EQ(At(seen, 6, 1), Cube(181 + (100 + 1) / 4));
    } else {
      for (int i = 0; i < 4; ++i) {
        uint8_t v = uint8_t((colours[i].r + colours[i].g + colours[i].b) / 3);
        EXPECT_EQ(At(seen, 2 * i, 1), (Rgb{v, v, v}));
        EXPECT_EQ(At(seen, 2 * i + 1, 0), (Rgb{v, v, v}));
      }
    }
    TearDown();
  }
}

TEST(Noise, AmplitudeByDisplayDepth) {
  struct Case {
    int bpp, amount, amplitude;
  };
  for (Case c : {Case{24, 64, 0}, Case{16, 64, 2}, Case{15, 64, 2}, Case{32, 64, 2}, Case{4, 64, 2},
                 Case{8, 64, 16}, Case{32, 255, 8}, Case{8, 255, 64}, Case{16, 0, 0}}) {
    EXPECT_EQ(NoiseAmplitudeFor(c.bpp, c.amount), c.amplitude) << c.bpp << " bits, amount " << c.amount;
  }
}

TEST_F(OutputTest, NoiseSaturatesAtWhite) {
  StartDisplay(32, 120, 8);
  displaySettings.renderTemplate.ditherAmount = 255;  // noise 0 to 7
  auto pic = MakeRgbPicture(120, 8, [](int, int) { return Rgb{250, 252, 249}; });
  std::vector<Rgb> seen = Draw(pic.get());
  int saturated = 0;
  for (const Rgb& c : seen) {
    int n = c.b - 249;
    ASSERT_TRUE(n >= 0 && n < 8) << c;
    EXPECT_EQ(c.r, std::min(255, 250 + n)) << c;
    EXPECT_EQ(c.g, std::min(255, 252 + n)) << c;
    saturated += c.g == 255 && n > 3;
  }
  EXPECT_GT(saturated, 0) << "some sums went past 255 and stayed white";
}

TEST_F(OutputTest, TwentyFourBitDisplayGetsNoNoiseWhileThirtyTwoBitGetsSome) {
  for (int bpp : {24, 32}) {
    StartDisplay(bpp, 120, 8);
    auto pic = MakeRgbPicture(120, 8, [](int, int) { return Rgb{100, 100, 100}; });
    std::vector<Rgb> seen = Draw(pic.get());
    int noisy = 0;
    for (const Rgb& c : seen) noisy += c.r != 100;
    if (bpp == 24) EXPECT_EQ(noisy, 0);
    else EXPECT_GT(noisy, 0);
    TearDown();
  }
}

TEST_F(OutputTest, IncompleteMessagesAreRefusedOrIgnored) {
  StartDisplay(24);
  for (long classId : {COLORTOWND_CLASS_ID, COLTOWND24_CLASS_ID}) {
    RenderArea area{};
    area.areaWidth = area.fullWidth = 10;
    area.areaHeight = area.fullHeight = 2;
    RenderSetup setup{};
    setup.displayContext = &displayContext;
    setup.ditherMode = 5;
    ColorRecord row[10] = {};

    void* object = CvObjCreate(classId, nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(SendMsgTags(object, RO_OPEN, RO_SETUP, &setup, TAG_END), 0) << "no area";
    EXPECT_EQ(SendMsgTags(object, RO_OPEN, RO_AREA, &area, TAG_END), 0) << "no setup";
    EXPECT_EQ(SendMsgTags(object, RO_ROW, RO_ROWINDEX, 0, RO_ROWDATA, row, TAG_END), 1) << "not open";
    EXPECT_EQ(SendMsgTags(object, RO_CLOSE, TAG_END), 1);

    ASSERT_EQ(SendMsgTags(object, RO_OPEN, RO_AREA, &area, RO_SETUP, &setup, TAG_END), 1);
    EXPECT_EQ(area.outputObject, object);
    EXPECT_EQ(SendMsgTags(object, RO_ROW, RO_ROWINDEX, 2, RO_ROWDATA, row, TAG_END), 1) << "below the area";
    EXPECT_EQ(SendMsgTags(object, RO_ROW, RO_ROWINDEX, 0, TAG_END), 1) << "no data";
    // Disposed of without RO_CLOSE: the object gives back what it holds.
    CvSendMsg(object, MSG_DISPOSE, nullptr);
  }
}

}  // namespace
}  // namespace display_test
