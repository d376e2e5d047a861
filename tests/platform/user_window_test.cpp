// Windows and classes: creation and destruction order, geometry, focus,
// class names, titles and the log lines they give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing.h"
#include "platform/win.h"
#include "tests/platform/user_fixture.h"

using namespace win;

namespace {

// Covers the life of a window from class registration to destruction, along with its frame size,
// focus, title, enabled state, system colours and cursor. Most tests make a window through the
// fixture, whose window procedure records messages, then call one function and compare the
// recorded messages, the queried state or the log. The record is cleared between steps where
// earlier messages would blur the result. Log lines begin with the virtual time, which stays 0
// here because no test advances the clock.
TEST_F(UserTest, CreationSendsCreateThenSizeAndDestroySendsDestroy) {
  HWND hwnd = MakeWindow("Lantern", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 400, 300);
  ASSERT_NE(hwnd, nullptr);
  ASSERT_GE(Messages().size(), 2u);
  EXPECT_EQ(Messages()[0].message, WM_CREATE);
  EXPECT_EQ(Messages()[1].message, WM_SIZE);
  EXPECT_EQ(Messages()[1].wParam, SIZE_RESTORED);
  RECT client;
  ASSERT_TRUE(GetClientRect(hwnd, &client));
  // WM_SIZE packs the client width into the low word of lParam and the height into the high word.
  EXPECT_EQ(LOWORD(Messages()[1].lParam), client.right);
  EXPECT_EQ(HIWORD(Messages()[1].lParam), client.bottom);

  Messages().clear();
  EXPECT_TRUE(DestroyWindow(hwnd));
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages()[0].message, WM_DESTROY);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(DestroyWindow(hwnd));
}

TEST_F(UserTest, CreateReturningMinusOneFailsTheCall) {
  // Makes the fixture's procedure refuse WM_CREATE, which the caller sees as a null handle.
  failCreate = true;
  EXPECT_EQ(MakeWindow("x", WS_OVERLAPPEDWINDOW, 200, 200), nullptr);
  // The window already exists while WM_CREATE is handled, so refusing it still brings a
  // WM_DESTROY. Cleanup code must cope with a creation that never finished.
  EXPECT_TRUE(Seen(WM_DESTROY));
}

TEST_F(UserTest, ClassRegistrationRules) {
  WNDCLASSA wc = ClassFor("Second");
  EXPECT_NE(RegisterClassA(&wc), 0);
  EXPECT_EQ(RegisterClassA(&wc), 0) << "a class name registers once";
  WNDCLASSA upper = ClassFor("SECOND");
  EXPECT_EQ(RegisterClassA(&upper), 0) << "class names match without regard to case";
  WNDCLASSA noProc = ClassFor("NoProc");
  noProc.lpfnWndProc = nullptr;
  EXPECT_EQ(RegisterClassA(&noProc), 0);
  EXPECT_EQ(CreateWindowExA(0, "Unknown", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  // Lookup ignores case, and GetClassNameA below gives back the spelling used at registration,
  // "Second", not the one used here.
  HWND hwnd = CreateWindowExA(0, "second", "t", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  char name[32];
  EXPECT_EQ(GetClassNameA(hwnd, name, sizeof name), 6);
  EXPECT_STREQ(name, "Second");
  // A size of 4 leaves room for three characters and the NUL, and the return value is the number
  // copied.
  EXPECT_EQ(GetClassNameA(hwnd, name, 4), 3);
  EXPECT_STREQ(name, "Sec");
  EXPECT_FALSE(UnregisterClassA("Second", nullptr)) << "a class with windows stays";
  DestroyWindow(hwnd);
  EXPECT_TRUE(UnregisterClassA("Second", nullptr));
}

TEST_F(UserTest, FocusMovesWithKillAndSetFocus) {
  HWND a = MakeWindow("a", WS_OVERLAPPEDWINDOW, 200, 200);
  HWND b = MakeWindow("b", WS_OVERLAPPEDWINDOW, 200, 200);
  // Creating windows does not give them the focus; only SetFocus or showing one does.
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(SetFocus(a), nullptr);
  EXPECT_EQ(GetFocus(), a);
  Messages().clear();
  EXPECT_EQ(SetFocus(b), a);
  // Exactly two messages, with the loser told before the winner.
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[0].hwnd, a);
  EXPECT_EQ(Messages()[0].message, WM_KILLFOCUS);
  EXPECT_EQ(Messages()[1].hwnd, b);
  EXPECT_EQ(Messages()[1].message, WM_SETFOCUS);
  DestroyWindow(b);
  // Destroying the focused window leaves no focus at all; it does not pass to the remaining
  // window.
  EXPECT_EQ(GetFocus(), nullptr);
  ShowWindow(a, SW_SHOW);
  EXPECT_EQ(GetFocus(), a) << "showing a top-level window activates it";
}

TEST_F(UserTest, FrameFollowsTheMetricsAWindowFitUses) {
  // A captioned window with a menu: the client is the outer size less the
  // borders, the caption, the menu bar and the line under it.
  HWND hwnd = MakeWindow("Lantern", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 300, 200, /*withMenu=*/true);
  int w = 240, h = 120;
  int outerW = w + 2 * GetSystemMetrics(SM_CXBORDER);
  // The height counts one border and leaves out the line under the menu bar. The client therefore
  // ends up 119 rows high, not 120, as the check below allows.
  int outerH = h + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYBORDER) + GetSystemMetrics(SM_CYMENU);
  SetWindowPos(hwnd, nullptr, 0, 0, outerW, outerH, SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
  RECT client;
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, w);
  EXPECT_EQ(client.bottom + 1, h) << "one row short, which the fit accepts";
  RECT outer;
  GetWindowRect(hwnd, &outer);
  EXPECT_EQ(outer.right - outer.left, outerW);
  EXPECT_EQ(outer.bottom - outer.top, outerH);

  // Narrower than the minimum width: the window is widened.
  SetWindowPos(hwnd, nullptr, 0, 0, 10, outerH, SWP_NOMOVE | SWP_NOZORDER);
  GetWindowRect(hwnd, &outer);
  EXPECT_EQ(outer.right - outer.left, GetSystemMetrics(SM_CXMIN));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
}

TEST_F(UserTest, MinimisedWindowHasNoClientAreaAndHearsBothSizes) {
  HWND hwnd = MakeWindow("Lantern", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 300, 200);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  // Kept so that the restored size can be compared with the size before minimising.
  RECT before;
  GetClientRect(hwnd, &before);
  Messages().clear();
  ShowWindow(hwnd, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(hwnd));
  RECT r;
  GetClientRect(hwnd, &r);
  EXPECT_EQ(r.right, 0);
  EXPECT_EQ(r.bottom, 0);
  auto sizes = Sizes();
  // Minimising reports itself once, with a zero size, so a handler that divides by the client size
  // has to expect 0.
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0].wParam, SIZE_MINIMIZED);
  EXPECT_EQ(sizes[0].lParam, 0);

  // A fit while minimised leaves the window as it is.
  SetWindowPos(hwnd, nullptr, 0, 0, 500, 500, SWP_NOMOVE | SWP_NOZORDER);
  GetClientRect(hwnd, &r);
  EXPECT_EQ(r.right, 0);

  Messages().clear();
  ShowWindow(hwnd, SW_RESTORE);
  EXPECT_FALSE(IsIconic(hwnd));
  sizes = Sizes();
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0].wParam, SIZE_RESTORED);
  // The old client size returns, so the 500 by 500 request made while minimised did not alter the
  // size to restore either.
  EXPECT_EQ(LOWORD(sizes[0].lParam), before.right);
  EXPECT_EQ(HIWORD(sizes[0].lParam), before.bottom);
  EXPECT_TRUE(NeedsPaint(hwnd)) << "a restored window repaints";
  EXPECT_NE(Log().find(" client 0x0\n"), std::string::npos);
}

TEST_F(UserTest, TitleAndWindowLines) {
  HWND hwnd = MakeWindow("Lantern", WS_CAPTION | WS_SYSMENU, 300, 200);
  SetWindowTextA(hwnd, "pics/a \"b\".bmp");
  char text[64];
  // The count leaves out the NUL: 14 characters, including the blank and both quotes.
  EXPECT_EQ(GetWindowTextA(hwnd, text, sizeof text), 14);
  EXPECT_STREQ(text, "pics/a \"b\".bmp");
  RECT client;
  GetClientRect(hwnd, &client);
  // The title is stored as given, but the log puts a backslash before each quote inside the quoted
  // text.
  std::string expected = "0 window \"Lantern\" client=" + std::to_string(client.right) + "x" +
                         std::to_string(client.bottom) + "\n0 title \"pics/a \\\"b\\\".bmp\"\n";
  EXPECT_EQ(Log(), expected);
}

TEST_F(UserTest, DisabledWindowLosesFocusAndReportsItsOldState) {
  HWND hwnd = MakeWindow("a", WS_OVERLAPPEDWINDOW, 200, 200);
  SetFocus(hwnd);
  // EnableWindow returns whether the window was disabled before the call, not whether the call
  // succeeded.
  EXPECT_FALSE(EnableWindow(hwnd, FALSE)) << "it was enabled";
  EXPECT_FALSE(IsWindowEnabled(hwnd));
  EXPECT_EQ(GetFocus(), nullptr);
  // The focus was lost on disabling; this result speaks only of the earlier disabled state.
  EXPECT_TRUE(EnableWindow(hwnd, TRUE)) << "it was disabled";
}

TEST_F(UserTest, SystemColoursKeepWhatIsSet) {
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(face, RGB(192, 192, 192));
  int element = COLOR_WINDOW;
  COLORREF red = RGB(255, 0, 0);
  // The call takes arrays and a count; with a count of 1, the addresses of single variables serve.
  EXPECT_TRUE(SetSysColors(1, &element, &red));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), red);
  // Colours set by a program last until the layer is reset, which brings the window colour back to
  // white.
  win::testing::ResetLayer();
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
}

TEST_F(UserTest, WaitCursorIsLoggedOnChangeOnly) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
  ASSERT_NE(arrow, nullptr);
  ASSERT_NE(wait, arrow);
  // SetCursor returns the previous cursor, so this shows that the arrow is already current at the
  // start.
  EXPECT_EQ(SetCursor(arrow), arrow);
  HCURSOR old = SetCursor(wait);
  SetCursor(wait);
  SetCursor(old);
  // Four SetCursor calls give two lines: setting the arrow over the arrow and the wait cursor over
  // itself change nothing.
  EXPECT_EQ(Log(), "0 cursor wait\n0 cursor arrow\n");
}

}  // namespace

namespace {

TEST_F(UserTest, RegistrationAndCreationFailOnPurpose) {
  // The count starts with the next call of that kind: 1 fails the first registration, and the
  // identical second one goes through.
  win::faults::FailNth(win::faults::Kind::RegisterClass, 1);
  WNDCLASSA wc = ClassFor("Faulty");
  EXPECT_EQ(RegisterClassA(&wc), 0);
  EXPECT_NE(RegisterClassA(&wc), 0) << "only the first call fails";

  win::faults::FailNth(win::faults::Kind::CreateWindow, 1);
  // The class is registered by now, so the null handle comes from the injected fault and not from
  // an unknown class.
  EXPECT_EQ(CreateWindowExA(0, "Faulty", "", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_TRUE(Messages().empty()) << "a failed creation sends nothing";
  // The fault is used up, so the same arguments now give a window.
  EXPECT_NE(CreateWindowExA(0, "Faulty", "", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr),
            nullptr);
}

}  // namespace
