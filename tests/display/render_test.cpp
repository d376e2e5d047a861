// The render path: the class choice, the row loop through the output
// classes into the window and its off-screen copy, stopping with the space
// key, one drawing at a time, and failures at every step of a drawing.
#include "tests/display/harness.h"

namespace display_test {
namespace {

using namespace win;

// --- A recording output class ----------------------------------------------------------
// A subclass of an output class that records the render-output messages it
// gets and can press the space key while a given row is drawn.

constexpr long RECORDING_CLASS_ID = 200;

struct Recording {
  std::vector<uint32_t> messages;
  std::vector<int> rows;
  int spaceAtRow = -1;
  HWND window = nullptr;
};
Recording recording;

CvResult RecordingDispatcher(CvClass* cls, void* object, uint32_t message, void* argument) {
  if (message >= RO_OPEN && message <= RO_ROW) recording.messages.push_back(message);
  if (message == MSG_DISPOSE) recording.messages.push_back(message);
  CvResult result = CvInherit(cls, object, message, argument);
  if (message == RO_ROW) {
    CvWord y = 0;
    TagVal(static_cast<TagItem*>(argument), RO_ROWINDEX, &y);
    recording.rows.push_back(int(y));
    if (int(y) == recording.spaceAtRow) PostMessageA(recording.window, WM_KEYDOWN, VK_SPACE, 0);
  }
  return result;
}

class RenderTest : public DisplayFixture, public ::testing::WithParamInterface<int> {
 protected:
  int Bpp() const { return GetParam(); }

  void RegisterRecordingClass(long superId) {
    recording = Recording{};
    recording.window = window_;
    ASSERT_NE(ClCreateTags(superId, CLT_DISPATCHER, &RecordingDispatcher, CLT_NAME, "Recording", CLT_ID,
                           RECORDING_CLASS_ID, TAG_END),
              nullptr);
  }

  // Runs the row loop directly with an output class of our choice.
  int RenderWith(long classId, int width, int height) {
    RenderSetup setup{};
    *static_cast<RenderTemplate*>(&setup) = displaySettings.renderTemplate;
    setup.outputWidth = int16_t(width);
    setup.outputHeight = int16_t(height);
    setup.displayContext = &displayContext;
    setup.outputClassId = int32_t(classId);
    displayContext.windowDC = GetDC(window_);
    int result = RenderRows(&setup);
    ReleaseDC(window_, displayContext.windowDC);
    displayContext.windowDC = nullptr;
    return result;
  }

  // An Image Information window with the given procedure; the drawing sends
  // it a refresh request (WM_USER) at its start. Closed with the layer.
  void OpenInfoWindow(WNDPROC proc) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = "InfoTestClass";
    ASSERT_NE(RegisterClassA(&wc), 0);
    infoWindow = CreateWindowExA(0, "InfoTestClass", "Image Information", WS_CAPTION, 0, 0, 100, 100, window_,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(infoWindow, nullptr);
  }

  // Every client pixel shows what the render path makes of the picture.
  void ExpectWindowShows(const TestPicture& pic, const char* what) {
    int w = 0, h = 0;
    std::vector<Rgb> seen = WindowPixels(&w, &h);
    ASSERT_EQ(w, displaySettings.clientWidth);
    ASSERT_EQ(h, displaySettings.clientHeight);
    int n = SizeDivisor();
    int failures = 0;
    for (int y = 0; y < h && failures < 5; ++y) {
      for (int x = 0; x < w && failures < 5; ++x) {
        auto ok = ShowsRecord(Bpp(), ExpectedSample(pic, n, x, y), seen[size_t(y) * w + x], x, y);
        if (!ok) {
          ++failures;
          ADD_FAILURE() << what << ": " << ok.message();
        }
      }
    }
  }
};

INSTANTIATE_TEST_SUITE_P(Depths, RenderTest, ::testing::Values(8, 16, 24, 32),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "bpp"; });

TEST_P(RenderTest, ClassChoiceAndPaletteDisplayFollowTheDisplay) {
  StartDisplay(Bpp());
  EXPECT_EQ(ChooseOutputClass(window_), Bpp() == 8 ? COLORTOWND_CLASS_ID : COLTOWND24_CLASS_ID);
  EXPECT_EQ(paletteDisplay, Bpp() == 8 ? 1 : 0);
  EXPECT_EQ(paletteActive, 1);
}

TEST(OutputClassChoice, OnlyAnEightBitPaletteDeviceGetsColorToWnd) {
  struct Case {
    int bpp, caps;
    int32_t classId;
  };
  for (Case c : {Case{8, RC_PALETTE, 157}, Case{8, 0, 163}, Case{4, RC_PALETTE, 163}, Case{4, 0, 163},
                 Case{15, 0, 163}, Case{16, 0, 163}, Case{24, 0, 163}, Case{32, 0, 163}}) {
    EXPECT_EQ(OutputClassFor(c.bpp, c.caps), c.classId) << c.bpp << " bits, caps " << c.caps;
  }
}

TEST_P(RenderTest, DirectColourPictureFillsTheWindowAndItsOffscreenCopy) {
  StartDisplay(Bpp(), 120, 40);
  auto pic = MakeRgbPicture(100, 30, Pattern);  // narrower and lower than the client area
  Show(pic.get());
  DrawPicture(&displayContext);
  ExpectWindowShows(*pic, "drawn");
  EXPECT_EQ(displayContext.windowDC, nullptr) << "the window's context is given back";
  EXPECT_EQ(IsDrawing(), 0);

  // The off-screen copy holds the same pixels: a repaint brings them back.
  std::vector<Rgb> drawn = WindowPixels();
  FillWindow({0, 0, 0});
  ASSERT_NE(WindowPixels(), drawn);
  Repaint();
  EXPECT_EQ(WindowPixels(), drawn);
}

TEST_P(RenderTest, IndexedPictureGoesThroughTheRenderPathExceptOnAPaletteDisplay) {
  StartDisplay(Bpp(), 120, 24);
  std::vector<PaletteEntry> palette;
  for (int i = 0; i < 16; ++i) palette.push_back({uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 7), 0});
  auto pic = MakeIndexedPicture(110, 20, palette, [](int x, int y) { return (x + 3 * y) % 16; });
  Show(pic.get());
  DrawPicture(&displayContext);
  if (Bpp() == 8) {
    EXPECT_NE(currentDib, nullptr) << "8-bit pictures take the DIB path on a palette display";
  } else {
    EXPECT_EQ(currentDib, nullptr);
    ExpectWindowShows(*pic, "indexed");
  }
}

TEST_P(RenderTest, EveryDivisorShowsTheBoxAverages) {
  StartDisplay(Bpp(), 110, 30);
  auto pic = MakeRgbPicture(230, 61, Pattern);
  Show(pic.get());
  for (int n = 1; n <= 4; ++n) {
    sizeMode = n;
    DrawPicture(&displayContext);
    ExpectWindowShows(*pic, ("sizeMode " + std::to_string(n)).c_str());
  }
}

TEST_P(RenderTest, SpaceKeyStopsAfterTheRowInProgress) {
  StartDisplay(Bpp(), 100, 20);
  RegisterRecordingClass(ChooseOutputClass(window_));
  auto pic = MakeRgbPicture(100, 20, Pattern);
  Show(pic.get());
  FillWindow({0, 0, 255});
  std::vector<Rgb> before = WindowPixels();

  recording.spaceAtRow = 6;
  ASSERT_EQ(RenderWith(RECORDING_CLASS_ID, 100, 20), 1);
  EXPECT_EQ(renderInterrupt, 1);
  EXPECT_EQ(recording.rows, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(recording.messages.back(), MSG_DISPOSE);
  EXPECT_EQ(recording.messages[recording.messages.size() - 2], RO_CLOSE);

  std::vector<Rgb> seen = WindowPixels();
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 100; x += 7) {
      size_t i = size_t(y) * 100 + x;
      if (y <= 6) {
        EXPECT_TRUE(ShowsRecord(Bpp(), pic->At(x, y), seen[i], x, y));
      } else {
        EXPECT_EQ(seen[i], before[i]) << "row " << y << " keeps what the window showed";
      }
    }
  }
  // The off-screen copy was light grey below the stopped row.
  Repaint();
  seen = WindowPixels();
  // (light grey as the display shows it: through the palette at 8 bits, 5-6-5 at 16)
  Rgb grey = Bpp() >= 24 ? Rgb{192, 192, 192} : seen[size_t(19) * 100];
  EXPECT_EQ(seen[size_t(7) * 100 + 50], grey);
  EXPECT_EQ(seen[size_t(19) * 100 + 50], grey);
  EXPECT_TRUE(ShowsRecord(Bpp(), pic->At(50, 6), seen[size_t(6) * 100 + 50], 50, 6));

  // A space key between drawings has no effect on the next one.
  RequestRenderStop();
  recording.spaceAtRow = -1;
  recording.rows.clear();
  ASSERT_EQ(RenderWith(RECORDING_CLASS_ID, 100, 20), 1);
  EXPECT_EQ(recording.rows.size(), 20u);
  EXPECT_EQ(renderInterrupt, 0);
}

TEST_P(RenderTest, ZeroHeightAreaOpensAndClosesWithoutRows) {
  StartDisplay(Bpp());
  RegisterRecordingClass(ChooseOutputClass(window_));
  ASSERT_EQ(RenderWith(RECORDING_CLASS_ID, 40, 0), 1);
  EXPECT_EQ(recording.messages, (std::vector<uint32_t>{RO_OPEN, RO_BEGIN, RO_CLOSE, MSG_DISPOSE}));
}

TEST_P(RenderTest, NarrowAreaDrawsOnlyItsOwnColumns) {
  StartDisplay(Bpp(), 100, 10);
  EXPECT_EQ(PaddedWidth(5), 8);
  EXPECT_EQ(PaddedWidth(8), 8);
  EXPECT_EQ(PaddedWidth(1), 4);
  auto pic = MakeRgbPicture(100, 10, Pattern);
  Show(pic.get());
  FillWindow({0, 0, 255});
  std::vector<Rgb> before = WindowPixels();
  ASSERT_EQ(RenderWith(ChooseOutputClass(window_), 5, 3), 1);
  std::vector<Rgb> seen = WindowPixels();
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      size_t i = size_t(y) * 100 + x;
      if (x < 5 && y < 3) {
        EXPECT_TRUE(ShowsRecord(Bpp(), pic->At(x, y), seen[i], x, y));
      } else {
        EXPECT_EQ(seen[i], before[i]) << x << "," << y;
      }
    }
  }
}

TEST_P(RenderTest, ADrawingAskedForDuringADrawingRunsAfterIt) {
  StartDisplay(Bpp(), 100, 12);
  auto pic = MakeRgbPicture(100, 12, Pattern);
  Show(pic.get());
  // The Image Information window gets a refresh request at the start of
  // every drawing; the first one asks for another drawing, which the
  // running drawing's pump lets through.
  static int refreshes;
  static int renderingAtRefresh;
  static HWND mainWindow;
  refreshes = 0;
  renderingAtRefresh = 0;
  mainWindow = window_;
  OpenInfoWindow([](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == WM_USER) {
      ++refreshes;
      renderingAtRefresh += IsRendering();
      if (refreshes == 1) PostMessageA(mainWindow, WM_DRAWPICTURE, 0, 0);
      return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
  });

  DrawPicture(&displayContext);
  EXPECT_EQ(DrawMessages(), 1) << "the request came in during the drawing";
  EXPECT_EQ(refreshes, 2) << "and was carried out once";
  EXPECT_EQ(renderingAtRefresh, 0) << "the second drawing started after the first had ended";
  EXPECT_EQ(IsDrawing(), 0);
  ExpectWindowShows(*pic, "redrawn");
}

TEST_P(RenderTest, ARepaintDuringTheDrawingLeavesItWhole) {
  StartDisplay(Bpp(), 100, 12);
  auto pic = MakeRgbPicture(100, 12, Pattern);
  Show(pic.get());
  // The refresh request at the start of the drawing invalidates the main
  // window, so its paint message (which puts the paint context into
  // windowDC) comes through the pump between two rows.
  static HWND mainWindow;
  mainWindow = window_;
  OpenInfoWindow([](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == WM_USER) {
      InvalidateRect(mainWindow, nullptr, FALSE);
      return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
  });
  DrawPicture(&displayContext);
  EXPECT_EQ(PaintsWhileRendering(), 1);
  EXPECT_EQ(displayContext.windowDC, nullptr);
  ExpectWindowShows(*pic, "repainted while drawn");
  Repaint();
  ExpectWindowShows(*pic, "from the off-screen copy");
}

TEST_P(RenderTest, TheTemplateKeepsTheSizeOfTheLastDrawing) {
  StartDisplay(Bpp(), 100, 30);
  auto pic = MakeRgbPicture(10, 10, Pattern);
  Show(pic.get());
  displaySettings.renderTemplate.outputWidth = 1;
  displaySettings.renderTemplate.outputHeight = 1;
  ASSERT_EQ(RenderPicture(&displayContext), 1);
  EXPECT_EQ(displaySettings.renderTemplate.outputWidth, 100);
  EXPECT_EQ(displaySettings.renderTemplate.outputHeight, 30);
  EXPECT_EQ(displaySettings.renderTemplate.ditherMode, 5);
  EXPECT_EQ(displaySettings.renderTemplate.ditherAmount, 64);
}

// A drawing that loses an allocation or a device context at any step ends
// cleanly: nothing is left allocated, and the next drawing is whole.
TEST_P(RenderTest, AFailureAtAnyStepOfADrawingLeavesNothingBehind) {
  StartDisplay(Bpp(), 100, 8);
  auto pic = MakeRgbPicture(100, 8, Pattern);
  Show(pic.get());
  long before = CvAllocationCount();
  DrawPicture(&displayContext);
  long perDrawing = CvAllocationCount() - before;
  ASSERT_GT(perDrawing, 2);
  size_t blocks = CvLiveBlocks();
  for (long n = 1; n <= perDrawing; ++n) {
    FillWindow({0, 0, 0});
    CvFailAllocation(n);
    DrawPicture(&displayContext);
    CvFailAllocation(0);
    EXPECT_EQ(CvLiveBlocks(), blocks) << "allocation " << n << " failed";
    EXPECT_EQ(IsDrawing(), 0);
    DrawPicture(&displayContext);
    ExpectWindowShows(*pic, ("after allocation " + std::to_string(n) + " failed").c_str());
  }
  for (auto kind : {faults::Kind::CreateDC, faults::Kind::CreateBitmap, faults::Kind::CreatePalette}) {
    for (long n = 1; n <= 4; ++n) {
      faults::FailNth(kind, n);
      DrawPicture(&displayContext);
      faults::ClearAll();
      EXPECT_EQ(CvLiveBlocks(), blocks) << "fault " << int(kind) << " at call " << n;
      DrawPicture(&displayContext);
      ExpectWindowShows(*pic, ("after fault " + std::to_string(int(kind)) + " " + std::to_string(n)).c_str());
    }
  }
}

}  // namespace
}  // namespace display_test
