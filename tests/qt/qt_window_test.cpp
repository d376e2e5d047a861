// The Qt host's top-level windows: the menu bar and its states, the client
// area showing the framebuffer row by row, the input a user gives (keys,
// buttons, dropped files, close, minimise), the wait cursor.
#ifdef LANTERN_HAVE_QT
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "tests/qt/qt_fixture.h"

using namespace win;
using qt_test::PumpUntil;

namespace {

// Opens a layer window with Record as its procedure, plays the user on the Qt widgets behind it
// and compares both sides: what the program draws or changes must show in Qt, and what the user
// does must come back as messages. Record puts each message into g_heard, which SetUp clears and
// Heard filters by message. What the user does is waited for with PumpUntil, which dispatches the
// queued messages; what the program changes is mostly checked right after the call.
std::vector<MSG> g_heard;

// Keeps the message before acting on it, with time and position left zero. The rest goes to
// DefWindowProcA, which would destroy the window on WM_CLOSE.
LRESULT Record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  g_heard.push_back(MSG{hwnd, message, wParam, lParam, 0, {0, 0}});
  if (message == WM_CLOSE) return 0;  // the test decides when the window goes
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The menu tree as a flat list: the entries after an MF_POPUP line belong to it up to the one with
// MF_END. The MF_END on List itself closes the bar, so the bar has two popups, with three entries
// (the separator counts) and two.
const MenuItemTemplate kMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, 1001, "&Open...\tCtrl+O"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, 1009, "E&xit\tAlt+F4"},
    {MF_POPUP | MF_END, 0, "&List"},
    {MF_GRAYED, 2005, "&Run"},
    {MF_END | MF_CHECKED, 2006, "S&top"},
};

class QtWindowTest : public qt_test::QtHostTest {
 protected:
  void SetUp() override {
    QtHostTest::SetUp();
    g_heard.clear();
  }
  // Width and height are the outer size; caption and menu bar come off it, so a test that needs
  // the drawing area asks GetClientRect.
  HWND MakeWindow(int width, int height) {
    static const ResourceEntry res[] = {{ResourceKind::Menu, "QtTestMenu", kMenu}};
    RegisterResources(GetModuleHandleA(nullptr), res, 1);
    WNDCLASSA wc{};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = Record;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszMenuName = "QtTestMenu";
    wc.lpszClassName = "QtTestWindow";
    RegisterClassA(&wc);
    // Without WS_THICKFRAME and WS_MAXIMIZEBOX the user can neither resize nor maximise the
    // window, and the size test checks Qt for the same.
    HWND hwnd = CreateWindowExA(0, "QtTestWindow", "Viewer", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                20, 20, width, height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    return hwnd;
  }
  static std::vector<MSG> Heard(UINT message) {
    std::vector<MSG> out;
    for (const MSG& m : g_heard)
      if (m.message == message) out.push_back(m);
    return out;
  }
  static QMenu* Popup(HWND hwnd, int index) {
    auto* bar = qobject_cast<QMenuBar*>(qt::MenuBarFor(hwnd));
    if (bar == nullptr || index >= bar->actions().size()) return nullptr;
    return bar->actions()[index]->menu();
  }
  // Both indices are places, not command ids, and separators count: in File, 2 is Exit. Null when
  // the popup or the entry does not exist.
  static QAction* Item(HWND hwnd, int popup, int index) {
    QMenu* menu = Popup(hwnd, popup);
    return menu != nullptr && index < menu->actions().size() ? menu->actions()[index] : nullptr;
  }
  // What the canvas shows at (x, y), as 0xRRGGBB.
  static uint32_t Shown(HWND hwnd, int x, int y) {
    QWidget* canvas = qt::CanvasFor(hwnd);
    return canvas->grab().toImage().pixel(x, y) & 0xFFFFFF;
  }
};

TEST_F(QtWindowTest, MenuBarMirrorsTheMenuWithItsLettersShortcutsAndStates) {
  OnQt([&] {
    HWND hwnd = MakeWindow(300, 200);
    auto* bar = qobject_cast<QMenuBar*>(qt::MenuBarFor(hwnd));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions()[0]->text(), "&File");
    EXPECT_EQ(bar->actions()[1]->text(), "&List");
    QMenu* file = Popup(hwnd, 0);
    ASSERT_EQ(file->actions().size(), 3);
    EXPECT_EQ(file->actions()[0]->text(), "&Open...\tCtrl+O");
    EXPECT_TRUE(file->actions()[1]->isSeparator());
    EXPECT_FALSE(Item(hwnd, 1, 0)->isEnabled());
    EXPECT_TRUE(Item(hwnd, 1, 1)->isChecked());

    // A state the program changes shows when the popup opens, and at once
    // after DrawMenuBar.
    HMENU menu = GetMenu(hwnd);
    EnableMenuItem(menu, 2005, MF_BYCOMMAND | MF_ENABLED);
    CheckMenuItem(menu, 2006, MF_BYCOMMAND | MF_UNCHECKED);
    // Sends the signal Qt gives before a popup opens, so the states are refreshed without a popup
    // on show.
    emit Popup(hwnd, 1)->aboutToShow();
    EXPECT_TRUE(Item(hwnd, 1, 0)->isEnabled());
    EXPECT_FALSE(Item(hwnd, 1, 1)->isChecked());
    EnableMenuItem(menu, 1001, MF_BYCOMMAND | MF_GRAYED);
    DrawMenuBar(hwnd);
    EXPECT_FALSE(Item(hwnd, 0, 0)->isEnabled());

    // Choosing an item posts its command.
    Item(hwnd, 1, 0)->trigger();
    EXPECT_TRUE(PumpUntil([] { return !Heard(WM_COMMAND).empty(); }));
    ASSERT_EQ(Heard(WM_COMMAND).size(), 1u);
    EXPECT_EQ(LOWORD(Heard(WM_COMMAND)[0].wParam), 2005);
    DestroyWindow(hwnd);
  });
}

TEST_F(QtWindowTest, WindowHasTheClientSizeAndCaptionWithoutSizing) {
  OnQt([&] {
    HWND hwnd = MakeWindow(320, 240);
    RECT client;
    GetClientRect(hwnd, &client);
    QWidget* window = qt::WidgetFor(hwnd);
    EXPECT_EQ(window->windowTitle(), "Viewer");
    EXPECT_EQ(qt::CanvasFor(hwnd)->size(), QSize(client.right, client.bottom));
    Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // An equal minimum and maximum is how a Qt window is held at a fixed size, yet SetWindowPos
    // below must still get through.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    // The program sizes its window; the host follows.
    SetWindowPos(hwnd, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(hwnd, &client);
    EXPECT_EQ(qt::CanvasFor(hwnd)->size(), QSize(client.right, client.bottom));
    SetWindowTextA(hwnd, "Other");
    EXPECT_EQ(window->windowTitle(), "Other");
    DestroyWindow(hwnd);
    EXPECT_EQ(qt::WidgetFor(hwnd), nullptr);
  });
}

// Each row a drawing fills is on the screen when the drawing next looks at
// its queue, before the following row is drawn.
TEST_F(QtWindowTest, RowsReachTheScreenAsTheDrawingPumps) {
  OnQt([&] {
    HWND hwnd = MakeWindow(200, 120);
    // The first paint fills the background, so it has to be over before the rows are drawn.
    PumpUntil([] { return !Heard(WM_PAINT).empty(); });
    HDC dc = GetDC(hwnd);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    for (int y = 0; y < 4; ++y) {
      RECT row{0, y, 200, y + 1};
      FillRect(dc, &row, red);
      MSG m;
      // PM_NOREMOVE leaves the message in the queue; the look alone has to bring the row to the
      // screen.
      PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
      // RGB() keeps red in the low byte and the image in the high one, so RGB(255, 0, 0) reads as
      // 0xFF0000 here.
      EXPECT_EQ(Shown(hwnd, 10, y), 0xFF0000u) << "row " << y;
      EXPECT_EQ(Shown(hwnd, 10, y + 1), 0x000000u) << "row " << y + 1;
    }
    DeleteObject(red);
    ReleaseDC(hwnd, dc);
    DestroyWindow(hwnd);
  });
}

// The screen shows what a viewer of the emulated display sees: on the
// palette display the indices through the system palette, at 16 bits the
// 5-6-5 colours.
TEST_F(QtWindowTest, ScreenShowsTheEmulatedDisplayAtEveryDepth) {
  for (const char* bits : {"8", "16", "32"}) {
    setenv("LANTERN_DISPLAY_BPP", bits, 1);
    // SetUp reset the layer under the old depth, so it is reset again once the variable has
    // changed; TearDown removes the variable.
    win::testing::ResetLayer();
    OnQt([&] {
      HWND hwnd = MakeWindow(160, 120);
      PumpUntil([] { return !Heard(WM_PAINT).empty(); });
      HDC dc = GetDC(hwnd);
      // A palette of its own, realized: the 8-bit display takes its colours.
      std::vector<uint8_t> storage(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
      // LOGPALETTE ends in an array declared with one entry, so the room for the others is added
      // behind it.
      auto* lp = reinterpret_cast<LOGPALETTE*>(storage.data());
      lp->palVersion = 0x300;
      lp->palNumEntries = 3;
      const PALETTEENTRY colours[3] = {{13, 200, 77, PC_NOCOLLAPSE}, {250, 3, 120, PC_NOCOLLAPSE}, {6, 7, 9, PC_NOCOLLAPSE}};
      for (int i = 0; i < 3; ++i) lp->palPalEntry[i] = colours[i];
      HPALETTE palette = CreatePalette(lp);
      HPALETTE old = SelectPalette(dc, palette, FALSE);
      RealizePalette(dc);
      for (int i = 0; i < 3; ++i) {
        HBRUSH b = CreateSolidBrush(RGB(colours[i].peRed, colours[i].peGreen, colours[i].peBlue));
        RECT band{0, i * 10, 64, i * 10 + 10};
        FillRect(dc, &band, b);
        DeleteObject(b);
      }
      MSG m;
      PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
      int w = 0, h = 0;
      std::vector<uint8_t> rgb;
      // The expected values are read from the emulated display and not taken from `colours`,
      // because the depth may change them: at 5-6-5 the red 13 keeps only its upper five bits, 13
      // >> 3 = 1.
      ASSERT_TRUE(internal::ReadWindowPixels(hwnd, &w, &h, &rgb));
      QImage shown = qt::CanvasFor(hwnd)->grab().toImage();
      ASSERT_EQ(shown.size(), QSize(w, h));
      // The bands are ten rows high, so 5, 15 and 25 hit their middles, and 35 lies below them on
      // the background.
      for (int y : {5, 15, 25, 35}) {
        const uint8_t* p = &rgb[(size_t(y) * size_t(w) + 5) * 3];
        EXPECT_EQ(shown.pixel(5, y) & 0xFFFFFF, uint32_t(p[0] << 16 | p[1] << 8 | p[2])) << bits << " bits, row " << y;
      }
      // The old palette goes back first, as an object should not be deleted while a DC has it
      // selected.
      SelectPalette(dc, old, FALSE);
      DeleteObject(palette);
      ReleaseDC(hwnd, dc);
      DestroyWindow(hwnd);
    });
  }
}

TEST_F(QtWindowTest, KeysAndButtonsReachTheWindow) {
  OnQt([&] {
    HWND hwnd = MakeWindow(200, 120);
    QWidget* canvas = qt::CanvasFor(hwnd);
    QTest::keyClick(canvas, Qt::Key_A);
    QTest::keyClick(canvas, Qt::Key_Space);
    QTest::mouseClick(canvas, Qt::RightButton, Qt::NoModifier, QPoint(30, 40));
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    // The left button's release is the last input sent, so when it has come the earlier ones have
    // too.
    ASSERT_TRUE(PumpUntil([] { return Heard(WM_LBUTTONUP).size() == 1; }));
    std::vector<MSG> chars = Heard(WM_CHAR);
    ASSERT_EQ(chars.size(), 2u);
    // WM_CHAR is made by TranslateMessage in the pump and carries the character, lower case
    // without Shift, while WM_KEYDOWN carries the key code 'A'.
    EXPECT_EQ(chars[0].wParam, WPARAM('a'));
    EXPECT_EQ(chars[1].wParam, WPARAM(' '));
    EXPECT_EQ(Heard(WM_KEYDOWN)[0].wParam, WPARAM('A'));
    ASSERT_EQ(Heard(WM_RBUTTONDOWN).size(), 1u);
    // x is in the low word and y in the high one: 30 + 40 * 65536 = 2621470.
    EXPECT_EQ(Heard(WM_RBUTTONDOWN)[0].lParam, MAKELPARAM(30, 40));
    EXPECT_EQ(Heard(WM_LBUTTONDOWN)[0].lParam, MAKELPARAM(5, 6));
    DestroyWindow(hwnd);
  });
}

// Dropped local files arrive in the order of the drop; other addresses are
// left out.
TEST_F(QtWindowTest, DroppedLocalFilesArriveInOrder) {
  OnQt([&] {
    HWND hwnd = MakeWindow(200, 120);
    QWidget* canvas = qt::CanvasFor(hwnd);
    QMimeData data;
    // b comes before a, so a sorted list would fail; the web address must fall out, which leaves
    // two names.
    data.setUrls({QUrl::fromLocalFile("/tmp/b picture.bmp"), QUrl("https://example.org/x.bmp"),
                  QUrl::fromLocalFile("/tmp/a.gif")});
    // A window that takes no files refuses them.
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &refused);
    EXPECT_FALSE(refused.isAccepted());
    DragAcceptFiles(hwnd, TRUE);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &drop);
    ASSERT_TRUE(PumpUntil([] { return !Heard(WM_DROPFILES).empty(); }));
    HDROP dropped = reinterpret_cast<HDROP>(Heard(WM_DROPFILES)[0].wParam);
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    ASSERT_EQ(DragQueryFileA(dropped, 0xFFFFFFFF, nullptr, 0), 2u);
    char name[260];
    std::vector<std::string> names;
    for (UINT i = 0; i < 2; ++i) {
      DragQueryFileA(dropped, i, name, sizeof name);
      names.push_back(name);
    }
    DragFinish(dropped);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(names[0].find("b picture.bmp"), std::string::npos) << names[0];
    EXPECT_NE(names[1].find("a.gif"), std::string::npos) << names[1];
    DestroyWindow(hwnd);
  });
}

TEST_F(QtWindowTest, CloseBoxSendsCloseAndMinimiseReportsBothWays) {
  OnQt([&] {
    HWND hwnd = MakeWindow(200, 120);
    QWidget* window = qt::WidgetFor(hwnd);
    window->close();
    ASSERT_TRUE(PumpUntil([] { return !Heard(WM_CLOSE).empty(); }));
    EXPECT_TRUE(IsWindow(hwnd));  // the program's procedure kept it
    // The Qt window must not close itself on close(): it stays until the program destroys it.
    EXPECT_TRUE(window->isVisible());

    // Drops what creating and showing the window left behind, so a WM_SIZE found below belongs to
    // the minimising.
    g_heard.clear();
    window->showMinimized();
    ASSERT_TRUE(PumpUntil([&] { return IsIconic(hwnd); }));
    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 0);
    EXPECT_EQ(client.bottom, 0);
    ASSERT_FALSE(Heard(WM_SIZE).empty());
    EXPECT_EQ(Heard(WM_SIZE).back().wParam, SIZE_MINIMIZED);
    window->showNormal();
    ASSERT_TRUE(PumpUntil([&] { return !IsIconic(hwnd); }));
    GetClientRect(hwnd, &client);
    EXPECT_EQ(qt::CanvasFor(hwnd)->size(), QSize(client.right, client.bottom));
    EXPECT_NE(Heard(WM_SIZE).back().wParam, SIZE_MINIMIZED);

    // The program minimises its window: the host follows.
    ShowWindow(hwnd, SW_MINIMIZE);
    // No pumping in between: the host has to follow within ShowWindow itself.
    EXPECT_TRUE(window->isMinimized());
    DestroyWindow(hwnd);
  });
}

TEST_F(QtWindowTest, WaitCursorFollowsTheProgram) {
  OnQt([&] {
    HWND hwnd = MakeWindow(200, 120);
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    // Null shows that one SetCursor undid the override, with none left on Qt's stack.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    DestroyWindow(hwnd);
  });
}

}  // namespace
#endif
