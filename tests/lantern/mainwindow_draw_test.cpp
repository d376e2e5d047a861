// The main window with a picture: WM_DRAWPICTURE and the show's timer, the
// space key during a drawing, and the commands that must wait for a running
// drawing (close, clear) before they free anything.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "lantern/src/cmdline.h"
#include "lantern/src/display.h"
#include "lantern/src/drawpict.h"
#include "lantern/src/filelist.h"
#include "lantern/src/lantern.h"
#include "lantern/src/resource.h"
#include "lantern/src/slideshow.h"
#include "platform/host.h"
#include "platform/testing.h"
#include "platform/win.h"
#include "tests/lantern/shellpump.h"
#include "resio/loadimg.h"
#include "resio/pictops.h"
#include "tests/common/lanternrun.h"
#include "tests/common/testenv.h"
#include "tests/fixtures/bmpwriter.h"

using namespace win;
namespace wt = win::testing;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 60;
constexpr uint32_t kLightGrey = 0xC0C0C0;

uint32_t PixelOf(int x, int y) { return (uint32_t(x * 255 / kWidth) << 16) | (uint32_t(y * 4) << 8) | 0x40; }

// A helper window whose timer asks the main window for a drawing, so that a
// script line can be armed before the drawing starts.
LRESULT PosterProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    KillTimer(hwnd, wParam);
    PostMessageA(mainWindow, WM_DRAWPICTURE, 0, 0);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LANTERN_DISPLAY_BPP", "24", 1);
    wt::ResetLayer();
    wt::CaptureLog(&log);
    folder = lantern_test::MakeScratchDir("draw");
    std::vector<uint32_t> pixels;
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++) pixels.push_back(PixelOf(x, y));
    picturePath = folder + "/picture.bmp";
    ASSERT_TRUE(lantern_test::WriteFile(picturePath, fixtures::MakeBmp(kWidth, kHeight, 24, pixels)));
    showRunning = 0;
    delaySeconds = 5;
    sizeMode = 1;
    ResetWindowFit();
  }
  void TearDown() override {
    if (window != nullptr && IsWindow(window)) DestroyWindow(window);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    ReleaseProgram();
    while (!CvIsListEmpty(&fileList)) DeleteFileEntry(0);
    currentEntry = nullptr;
    showRunning = 0;
    if (currentPicture != nullptr) FreePicture(currentPicture);
    currentPicture = nullptr;
    wt::CaptureLog(nullptr);
    wt::ResetLayer();
    unsetenv("LANTERN_DISPLAY_BPP");
  }

  // The window with the picture loaded and fitted, a drawing requested.
  void OpenWithPicture() {
    window = OpenMainWindow();
    ASSERT_NE(window, nullptr);
    currentPicture = LoadPicture(picturePath.c_str());
    ASSERT_NE(currentPicture, nullptr);
    CheckWindowFit(window);
    PostMessageA(window, WM_DRAWPICTURE, 0, 0);
  }
  // The picture loaded and fitted; the drawing is asked for 10 ms later.
  void OpenWithPictureLater() {
    window = OpenMainWindow();
    ASSERT_NE(window, nullptr);
    currentPicture = LoadPicture(picturePath.c_str());
    ASSERT_NE(currentPicture, nullptr);
    CheckWindowFit(window);
    WNDCLASSA wc{};
    wc.lpfnWndProc = PosterProc;
    wc.lpszClassName = "Poster";
    RegisterClassA(&wc);
    HWND poster = CreateWindowExA(0, "Poster", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(poster, nullptr);
    SetTimer(poster, 1, 10, nullptr);
  }
  // Dispatches what is queued, without waiting for anything.
  static void Pump() { PumpQueued(); }
  static bool TimerQueued() {
    MSG m;
    return PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE) != FALSE;
  }
  // The rows of the snapshot that show the picture exactly, counted from the top.
  static int PictureRows(const lantern_test::Snapshot& s) {
    for (int y = 0; y < s.height; y++)
      for (int x = 0; x < kWidth && x < s.width; x++)
        if (s.At(x, y) != PixelOf(x, y)) return y;
    return s.height;
  }
  static bool GreyFrom(const lantern_test::Snapshot& s, int row) {
    for (int y = row; y < s.height; y++)
      for (int x = 0; x < s.width; x++)
        if (s.At(x, y) != kLightGrey) return false;
    return true;
  }
  std::string Snap(const char* name) { return folder + "/" + name; }

  std::string log;
  std::string folder;
  std::string picturePath;
  HWND window = nullptr;
};

}  // namespace

TEST_F(DrawTest, TheDrawingShowsThePictureExactly) {
  OpenWithPicture();
  wt::PlayScript("snapshot " + Snap("full.png") + "\n");
  EXPECT_EQ(RunMainLoop(), 0);
  lantern_test::Snapshot s = lantern_test::ReadSnapshot(Snap("full.png"));
  ASSERT_TRUE(s.ok) << log;
  // The fit takes a client area one row short of the picture as fitted.
  EXPECT_EQ(s.width, kWidth);
  EXPECT_GE(s.height, kHeight - 1);
  EXPECT_LE(s.height, kHeight);
  EXPECT_EQ(PictureRows(s), s.height);
}

TEST_F(DrawTest, TheShowTimerRunsFromTheEndOfEachDrawing) {
  OpenWithPicture();
  ASSERT_EQ(AddFileEntry(window, "next.bmp"), 1);
  showRunning = 1;
  currentEntry = reinterpret_cast<FileEntry*>(fileList.head);
  delaySeconds = 2;
  Pump();
  wt::AdvanceVirtualTime(1999);
  EXPECT_FALSE(TimerQueued());
  wt::AdvanceVirtualTime(1);
  EXPECT_TRUE(TimerQueued());

  // Without a next entry, or with the show stopped, no timer is set.
  KillTimer(window, SHOW_TIMER);
  currentEntry = nullptr;
  SendMessageA(window, WM_DRAWPICTURE, 0, 0);
  wt::AdvanceVirtualTime(10000);
  EXPECT_FALSE(TimerQueued());
  currentEntry = reinterpret_cast<FileEntry*>(fileList.head);
  showRunning = 0;
  SendMessageA(window, WM_DRAWPICTURE, 0, 0);
  wt::AdvanceVirtualTime(10000);
  EXPECT_FALSE(TimerQueued());
}

// A minimised window draws nothing and sets no timer: the show stalls in its
// running state until Stop and Continue.
TEST_F(DrawTest, AMinimisedWindowStallsTheShow) {
  OpenWithPicture();
  Pump();
  ASSERT_EQ(AddFileEntry(window, "next.bmp"), 1);
  showRunning = 1;
  currentEntry = reinterpret_cast<FileEntry*>(fileList.head);
  ASSERT_TRUE(host::SystemCommand(window, SC_MINIMIZE));
  Pump();
  ASSERT_TRUE(IsIconic(window));
  SendMessageA(window, WM_DRAWPICTURE, 0, 0);
  wt::AdvanceVirtualTime(60000);
  EXPECT_FALSE(TimerQueued());
  EXPECT_EQ(showRunning, 1);
}

TEST_F(DrawTest, TheSpaceKeyStopsTheDrawingAfterItsRow) {
  OpenWithPictureLater();
  wt::PlayScript("during-draw 10 key space\nwait 100\nsnapshot " + Snap("stopped.png") + "\n");
  EXPECT_EQ(RunMainLoop(), 0);
  lantern_test::Snapshot s = lantern_test::ReadSnapshot(Snap("stopped.png"));
  ASSERT_TRUE(s.ok) << log;
  int rows = PictureRows(s);
  EXPECT_GE(rows, 10);
  EXPECT_LT(rows, kHeight / 2);
  EXPECT_TRUE(GreyFrom(s, rows + 1)) << rows;
  EXPECT_EQ(log.find("script-error"), std::string::npos) << log;
}

// Closing the window in the middle of a drawing stops the drawing first; the
// window goes once the drawing has returned.
TEST_F(DrawTest, ClosingDuringADrawingWaitsForIt) {
  OpenWithPictureLater();
  wt::PlayScript("during-draw 10 close\nwait 100\n");
  EXPECT_EQ(RunMainLoop(), 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(mainWindow, nullptr);
  EXPECT_EQ(IsDrawing(), 0);
  EXPECT_EQ(log.find("script-error"), std::string::npos) << log;
}

TEST_F(DrawTest, ExitDuringADrawingWaitsForIt) {
  OpenWithPictureLater();
  wt::PlayScript("during-draw 10 menu 1009\nwait 100\n");
  EXPECT_EQ(RunMainLoop(), 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(log.find("script-error"), std::string::npos) << log;
}

// Clear in the middle of a drawing: the drawing stops, then the list is
// emptied.
TEST_F(DrawTest, ClearDuringADrawingStopsItAndThenEmptiesTheList) {
  OpenWithPictureLater();
  ASSERT_EQ(AddFileEntry(window, "a.bmp"), 1);
  wt::PlayScript("answer yes\nduring-draw 10 menu 2003\nwait 100\nsnapshot " + Snap("cleared.png") + "\n");
  EXPECT_EQ(RunMainLoop(), 0);
  EXPECT_TRUE(CvIsListEmpty(&fileList));
  EXPECT_NE(log.find("Are you sure"), std::string::npos) << log;
  lantern_test::Snapshot s = lantern_test::ReadSnapshot(Snap("cleared.png"));
  ASSERT_TRUE(s.ok) << log;
  EXPECT_LT(PictureRows(s), kHeight / 2);
}

TEST_F(DrawTest, TheInformationWindowTakesTheValuesOfEachDrawing) {
  window = OpenMainWindow();
  ASSERT_NE(window, nullptr);
  SendMessageA(window, WM_COMMAND, IDM_INFORMATION, 0);
  ASSERT_NE(infoWindow, nullptr);
  char text[32] = "x";
  GetDlgItemTextA(infoWindow, IDC_INFOSIZE, text, sizeof text);
  EXPECT_STREQ(text, "");
  currentPicture = LoadPicture(picturePath.c_str());
  ASSERT_NE(currentPicture, nullptr);
  CheckWindowFit(window);
  PostMessageA(window, WM_DRAWPICTURE, 0, 0);
  Pump();
  GetDlgItemTextA(infoWindow, IDC_INFOSIZE, text, sizeof text);
  EXPECT_EQ(std::string(text), std::to_string(kWidth) + "x" + std::to_string(kHeight));
  GetDlgItemTextA(infoWindow, IDC_INFOTYPE, text, sizeof text);
  EXPECT_STREQ(text, "BMP");
}

// A tick of the show's timer that comes in while a picture is being drawn
// waits for the drawing: the next picture is loaded (and the one on show
// freed) only once the drawing has returned.
TEST_F(DrawTest, ATimerTickDuringADrawingWaitsForIt) {
  OpenWithPicture();
  ASSERT_EQ(AddFileEntry(window, picturePath.c_str()), 1);
  showRunning = 1;
  currentEntry = reinterpret_cast<FileEntry*>(fileList.head);
  // The tick is queued behind the drawing request: the render driver's pump
  // meets it between two rows.
  SetTimer(window, SHOW_TIMER, 10, nullptr);
  wt::AdvanceVirtualTime(10);
  Picture* first = currentPicture;
  Pump();
  EXPECT_NE(currentPicture, nullptr);
  EXPECT_NE(currentPicture, first);  // the tick's step loaded the entry afterwards
  EXPECT_EQ(IsDrawing(), 0);
  // The wait cursor of the drawing was put away before the load took its own.
  std::vector<std::string> lines;
  for (size_t start = 0; start < log.size();) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(start, end - start);
    size_t blank = line.find(' ');
    if (blank != std::string::npos) lines.push_back(line.substr(blank + 1));
    start = end + 1;
  }
  size_t title = 0;
  while (title < lines.size() && lines[title].rfind("title ", 0) != 0) title++;
  ASSERT_LT(title, lines.size()) << log;
  ASSERT_GE(title, 2u) << log;
  EXPECT_EQ(lines[title - 1], "cursor wait") << log;
  EXPECT_EQ(lines[title - 2], "cursor arrow") << log;
}

// Minimising and restoring, even in the middle of a drawing, leaves the
// client area light grey until the next picture is drawn.
TEST_F(DrawTest, MinimisingAndRestoringLeavesTheWindowGrey) {
  OpenWithPictureLater();
  wt::PlayScript("during-draw 10 minimize\nwait 100\nrestore\nsnapshot " + Snap("restored.png") + "\n");
  EXPECT_EQ(RunMainLoop(), 0);
  lantern_test::Snapshot s = lantern_test::ReadSnapshot(Snap("restored.png"));
  ASSERT_TRUE(s.ok) << log;
  EXPECT_EQ(s.width, kWidth);
  EXPECT_TRUE(GreyFrom(s, 0));
  EXPECT_EQ(log.find("script-error"), std::string::npos) << log;
}
