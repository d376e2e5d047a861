// Start-up and shutdown run in this process: the failure boxes of the window
// class and the window with Retry and Cancel, every allocation of the start-up
// failing in turn, the menu states, and the palette messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "corvokit/corvokit.h"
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
#include "renio/winsurf.h"

using namespace win;
namespace wt = win::testing;

namespace {

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wt::ResetLayer();
    wt::ClearMessageBoxes();
    wt::CaptureLog(&log);
  }
  void TearDown() override {
    wt::CaptureLog(nullptr);
    CvFailAllocation(0);
    wt::ResetLayer();
    unsetenv("LANTERN_DISPLAY_BPP");
  }

  // The whole program without arguments: it runs until the headless host,
  // with nothing left to do, closes its window.
  int Run() {
    const char* vector[] = {"corvo.exe"};
    return ProgramMain(1, vector);
  }
  bool WindowShown() const { return log.find("window \"Lantern\"") != std::string::npos; }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> out;
    for (const wt::ShownMessageBox& b : wt::MessageBoxesShown()) out.push_back(b.text);
    return out;
  }

  std::string log;
};

}  // namespace

TEST_F(StartupTest, ClassAndWindowFailuresOfferRetryAndCancel) {
  struct Case {
    faults::Kind kind;
    const char* text;
  };
  for (const Case& c : {Case{faults::Kind::RegisterClass, "RegisterClass failed"},
                        Case{faults::Kind::CreateWindow, "Window creation failed"}}) {
    SCOPED_TRACE(c.text);
    // Retry after one failure: the program goes on as usual.
    wt::ResetLayer();
    wt::ClearMessageBoxes();
    log.clear();
    faults::FailNth(c.kind, 1);
    wt::QueueMessageBoxAnswer(IDRETRY);
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(wt::MessageBoxesShown().size(), 1u);
    const wt::ShownMessageBox& box = wt::MessageBoxesShown()[0];
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.caption, "Lantern");
    EXPECT_EQ(box.type, MB_RETRYCANCEL | MB_ICONERROR);
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_TRUE(WindowShown()) << log;

    // Retry once more, then Cancel: exit code 0 and no window.
    wt::ResetLayer();
    wt::ClearMessageBoxes();
    log.clear();
    faults::FailFrom(c.kind, 1);
    wt::QueueMessageBoxAnswer(IDRETRY);
    wt::QueueMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{c.text, c.text}));
    EXPECT_FALSE(WindowShown()) << log;
    EXPECT_EQ(mainWindow, nullptr);
  }
}

// Each allocation of the start-up fails in turn. Whatever fails, the program
// ends with exit code 0, gives back what it took, and tells the user what a
// user can act on: no memory for the window's records, or the object
// runtime refusing the program as a client.
TEST_F(StartupTest, EveryAllocationOfTheStartUpCanFail) {
  size_t liveBefore = CvLiveBlocks();
  long before = CvAllocationCount();
  ASSERT_EQ(Run(), 0);
  long allocations = CvAllocationCount() - before;
  ASSERT_GE(allocations, 3);
  EXPECT_EQ(CvLiveBlocks(), liveBefore);

  const std::string clientError = "\\v3\\lantern\\src\\lantern (1426): ERR_CVEXTCLINI";
  int clientErrors = 0;
  for (long n = 1; n <= allocations; n++) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    wt::ResetLayer();
    wt::ClearMessageBoxes();
    log.clear();
    CvFailAllocation(n);
    EXPECT_EQ(Run(), 0);
    CvFailAllocation(0);
    EXPECT_EQ(CvLiveBlocks(), liveBefore);
    std::vector<std::string> boxes = BoxTexts();
    if (n <= 2) {
      // The client record, then the window surface.
      EXPECT_EQ(boxes, (std::vector<std::string>{"Out of memory"}));
    } else if (!boxes.empty() && boxes[0] == clientError) {
      clientErrors++;
      EXPECT_EQ(wt::MessageBoxesShown()[0].type & 0xF0, MB_ICONINFORMATION);
    } else {
      // The render classes fail without a message.
      EXPECT_TRUE(boxes.empty()) << boxes[0];
    }
  }
  EXPECT_EQ(clientErrors, 1);
}

namespace {

// The main window as the start-up leaves it for the message loop, so that the
// test can look at it between messages.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wt::ResetLayer();
    showRunning = 0;
  }
  void Open() {
    window = OpenMainWindow();
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    if (window != nullptr && IsWindow(window)) DestroyWindow(window);
    Pump();
    ReleaseProgram();
    while (!CvIsListEmpty(&fileList)) DeleteFileEntry(0);
    currentEntry = nullptr;
    showRunning = 0;
    wt::ResetLayer();
    unsetenv("LANTERN_DISPLAY_BPP");
  }
  static void Pump() { PumpQueued(); }
  // The grey entries of the menu bar: popups by their text, items by id.
  std::vector<std::string> Greyed() {
    std::vector<std::string> out;
    for (const host::MenuInfo& popup : host::DescribeMenuBar(window)) {
      if (popup.grey) out.push_back(popup.text);
      for (const host::MenuInfo& item : popup.items)
        if (item.grey) out.push_back(std::to_string(item.id));
    }
    return out;
  }
  using Names = std::vector<std::string>;
  HWND window = nullptr;
};

}  // namespace

TEST_F(MainWindowTest, TheWindowIsMadeAsTheClassAndStyleSay) {
  Open();
  host::WindowInfo info;
  ASSERT_TRUE(host::DescribeWindow(window, &info));
  EXPECT_EQ(info.className, "LanternClass");
  EXPECT_EQ(info.text, "Lantern");
  EXPECT_EQ(info.style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME | WS_MAXIMIZEBOX),
            WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  EXPECT_TRUE(info.acceptsFiles);
  EXPECT_TRUE(info.visible);
  EXPECT_EQ(info.window.right - info.window.left, GetSystemMetrics(SM_CXSCREEN) / 2);
  EXPECT_EQ(info.window.bottom - info.window.top, GetSystemMetrics(SM_CYSCREEN) / 2);
  std::vector<host::MenuInfo> bar = host::DescribeMenuBar(window);
  ASSERT_EQ(bar.size(), 4u);
  EXPECT_EQ(bar[0].text, "&File");
  EXPECT_EQ(bar[1].text, "&List");
  EXPECT_EQ(bar[2].text, "&Options");
  EXPECT_EQ(bar[3].text, "&Help");
  ASSERT_EQ(bar[0].items.size(), 3u);
  EXPECT_EQ(bar[0].items[2].text, "E&xit\tAlt+F4");
  EXPECT_TRUE(bar[0].items[1].separator);
  ASSERT_EQ(bar[1].items.size(), 8u);
  EXPECT_EQ(bar[1].items[7].text, "C&ontinue");
  EXPECT_EQ(bar[1].items[7].id, 2007u);
}

TEST_F(MainWindowTest, MenusFollowTheListAndTheShow) {
  Open();
  EXPECT_EQ(Greyed(), (Names{"2002", "2003", "2004", "2005", "2006", "2007"}));
  ASSERT_EQ(AddFileEntry(window, "a.bmp"), 1);  // updates the menus itself
  EXPECT_EQ(Greyed(), (Names{"2006", "2007"}));
  showRunning = 1;
  UpdateMenus(window);
  EXPECT_EQ(Greyed(), (Names{"&File", "2001", "2002", "2003", "2004", "2005", "2007", "&Options", "&Help"}));
  showRunning = 0;
  UpdateMenus(nullptr);  // without a window nothing happens
  EXPECT_EQ(Greyed().size(), 9u);
}

TEST_F(MainWindowTest, StopEnablesContinueUntilTheNextMenuUpdate) {
  Open();
  ASSERT_EQ(AddFileEntry(window, "a.bmp"), 1);
  SendMessageA(window, WM_COMMAND, IDM_STOP, 0);
  EXPECT_EQ(Greyed(), (Names{"2006"}));
  UpdateMenus(window);
  EXPECT_EQ(Greyed(), (Names{"2006", "2007"}));
}

TEST_F(MainWindowTest, ClearOfAnEmptyListAsksNothingAndEndsTheShowState) {
  Open();
  showRunning = 1;
  SendMessageA(window, WM_COMMAND, IDM_CLEAR, 0);
  EXPECT_EQ(showRunning, 0);
  EXPECT_TRUE(wt::MessageBoxesShown().empty());
  EXPECT_EQ(Greyed(), (Names{"2002", "2003", "2004", "2005", "2006", "2007"}));
}

TEST_F(MainWindowTest, InformationItemIsCheckedWhileTheWindowIsOpen) {
  Open();
  auto checked = [&]() { return host::DescribeMenuBar(window)[2].items[2].checked; };
  SendMessageA(window, WM_COMMAND, IDM_INFORMATION, 0);
  ASSERT_NE(infoWindow, nullptr);
  EXPECT_TRUE(checked());
  SendMessageA(window, WM_COMMAND, IDM_INFORMATION, 0);
  EXPECT_EQ(infoWindow, nullptr);
  EXPECT_FALSE(checked());
  // Escape in the window (its Cancel) closes it the same way.
  SendMessageA(window, WM_COMMAND, IDM_INFORMATION, 0);
  ASSERT_NE(infoWindow, nullptr);
  SendMessageA(infoWindow, WM_COMMAND, IDCANCEL, 0);
  Pump();
  EXPECT_EQ(infoWindow, nullptr);
  EXPECT_FALSE(checked());
}

namespace {

LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Another window realizes a palette of its own colours in the foreground.
void RealizeForeignPalette() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "PaletteThief";
  RegisterClassA(&wc);
  HWND other = CreateWindowExA(0, "PaletteThief", "Other", WS_CAPTION, 0, 0, 60, 60, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  constexpr int kEntries = 200;
  std::vector<BYTE> block(sizeof(LOGPALETTE) + kEntries * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = kEntries;
  for (int i = 0; i < kEntries; i++) lp->palPalEntry[i] = PALETTEENTRY{BYTE(i), BYTE(255 - i), BYTE(i / 3 + 7), 0};
  HPALETTE palette = CreatePalette(lp);
  ASSERT_NE(palette, nullptr);
  HDC dc = GetDC(other);
  SelectPalette(dc, palette, FALSE);
  RealizePalette(dc);
  ReleaseDC(other, dc);
}

}  // namespace

TEST_F(MainWindowTest, PaletteMessagesRealizeTheWindowPaletteAtEightBits) {
  setenv("LANTERN_DISPLAY_BPP", "8", 1);
  wt::ResetLayer();
  Open();
  ASSERT_NE(WindowPalette(), nullptr);
  // Its own palette change is not answered.
  EXPECT_EQ(SendMessageA(window, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(window), 0), 0);
  // With its palette in place, nothing is left to realize.
  EXPECT_EQ(SendMessageA(window, WM_QUERYNEWPALETTE, 0, 0), 0);
  // Another window's palette takes the system palette; told of the change the
  // main window gets what is left. Coming to the front it takes its colours
  // back, once.
  RealizeForeignPalette();
  Pump();
  EXPECT_GT(SendMessageA(window, WM_QUERYNEWPALETTE, 0, 0), 0);
  EXPECT_EQ(SendMessageA(window, WM_QUERYNEWPALETTE, 0, 0), 0);
}

TEST_F(MainWindowTest, PaletteMessagesRealizeNothingWithoutAPaletteDisplay) {
  setenv("LANTERN_DISPLAY_BPP", "24", 1);
  wt::ResetLayer();
  Open();
  EXPECT_EQ(SendMessageA(window, WM_QUERYNEWPALETTE, 0, 0), 0);
}
