// Window fit and the off-screen copy.
#include "tests/display/harness.h"

namespace display_test {
namespace {

using namespace win;

class FitTest : public DisplayFixture {
 protected:
  RECT Outer() const {
    RECT r;
    GetWindowRect(window_, &r);
    return r;
  }
  std::pair<int, int> Client() const {
    RECT r;
    GetClientRect(window_, &r);
    return {r.right, r.bottom};
  }
};

// The layer's frame of a window with a caption and a menu is 39 rows above
// the client area and one pixel on the other sides, one row more than the
// first estimate counts: the client area comes out one row short, which
// counts as fitted.
TEST_F(FitTest, WithAMenuTheFirstEstimateIsOneRowShortAndStays) {
  StartDisplay(32, 200, 100, /*withMenu=*/true);
  SetWindowPos(window_, nullptr, 30, 40, 400, 300, SWP_NOZORDER);
  struct Case {
    int width, height, n;
    std::pair<int, int> client;
  };
  for (Case c : {Case{300, 200, 1, {300, 199}}, Case{640, 480, 2, {320, 239}}, Case{50, 40, 1, {98, 39}},
                 Case{301, 202, 3, {100, 66}}, Case{3, 3, 4, {98, 0}}}) {
    auto pic = MakeRgbPicture(c.width, c.height, Pattern);
    Show(pic.get());
    sizeMode = c.n;
    FitWindow(window_);
    EXPECT_EQ(Client(), c.client) << c.width << "x" << c.height << " / " << c.n;
    EXPECT_EQ(Outer().left, 30) << "the top-left corner stays";
    EXPECT_EQ(Outer().top, 40);
  }
}

TEST_F(FitTest, WithoutAMenuTheFrameIsMeasured) {
  StartDisplay(32, 200, 100);
  auto pic = MakeRgbPicture(300, 200, Pattern);
  Show(pic.get());
  FitWindow(window_);
  // The measured step leaves out the border allowance of the width.
  EXPECT_EQ(Client(), (std::pair{298, 200}));
}

TEST_F(FitTest, ASecondPictureOfTheSameReducedSizeLeavesTheWindowAlone) {
  StartDisplay(32, 200, 100, /*withMenu=*/true);
  auto first = MakeRgbPicture(300, 200, Pattern);
  Show(first.get());
  CheckWindowFit(window_);
  ASSERT_EQ(Client(), (std::pair{300, 199}));
  SetWindowPos(window_, nullptr, 5, 6, 250, 150, SWP_NOZORDER);
  RECT moved = Outer();

  auto second = MakeRgbPicture(600, 401, Pattern);
  Show(second.get());
  sizeMode = 2;
  CheckWindowFit(window_);
  EXPECT_EQ(Outer().left, moved.left);
  EXPECT_EQ(Outer().right, moved.right);
  EXPECT_EQ(Outer().bottom, moved.bottom);

  auto third = MakeRgbPicture(200, 100, Pattern);
  Show(third.get());
  sizeMode = 1;
  CheckWindowFit(window_);
  EXPECT_EQ(Client(), (std::pair{200, 99}));

  // A client area that already matches is left alone, whatever was fitted last.
  ResetWindowFit();
  SetClientSize(200, 100);
  RECT matching = Outer();
  CheckWindowFit(window_);
  EXPECT_EQ(Outer().bottom, matching.bottom);
  Show(nullptr);
  FitWindow(window_);
  CheckWindowFit(window_);
  EXPECT_EQ(Outer().bottom, matching.bottom);
}

class OffscreenTest : public DisplayFixture {};

TEST_F(OffscreenTest, ANewCopyIsLightGreyAndRepaintsTheWindow) {
  StartDisplay(24, 120, 30);
  ASSERT_NE(displayContext.offscreenDC, nullptr);
  FillWindow({0, 0, 0});
  Repaint();
  for (const Rgb& c : WindowPixels()) ASSERT_EQ(c, (Rgb{192, 192, 192}));

  // A new client size makes a new copy, light grey again until the next drawing.
  auto pic = MakeRgbPicture(120, 30, Pattern);
  Show(pic.get());
  DrawPicture(&displayContext);
  SetClientSize(130, 40);
  FillWindow({0, 0, 0});
  Repaint();
  for (const Rgb& c : WindowPixels()) ASSERT_EQ(c, (Rgb{192, 192, 192}));
}

TEST_F(OffscreenTest, WithoutACopyDrawingGoesOnAndRepaintingDoesNothing) {
  StartDisplay(24, 120, 30);
  for (auto kind : {faults::Kind::CreateDC, faults::Kind::CreateBitmap}) {
    DestroyOffscreen(&displayContext);
    faults::FailNth(kind, kind == faults::Kind::CreateDC ? 2 : 1);  // the memory context, the bitmap
    EXPECT_EQ(CreateOffscreen(&displayContext), 0);
    faults::ClearAll();
    EXPECT_EQ(displayContext.offscreenDC, nullptr);
    faults::FailNth(faults::Kind::CreateDC, 1);  // no window context at all
    EXPECT_EQ(CreateOffscreen(&displayContext), 0);
    faults::ClearAll();

    auto pic = MakeRgbPicture(120, 30, Pattern);
    Show(pic.get());
    DrawPicture(&displayContext);
    std::vector<Rgb> drawn = WindowPixels();
    EXPECT_EQ(drawn[0], pic->At(0, 0));
    FillWindow({0, 0, 0});
    Repaint();
    EXPECT_EQ(WindowPixels()[0], (Rgb{0, 0, 0}));
  }
  EXPECT_EQ(CreateOffscreen(&displayContext), 1);
}

}  // namespace
}  // namespace display_test
