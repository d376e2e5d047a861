// The message queue: order and priorities (posted messages before WM_PAINT
// before WM_TIMER), window filters, key translation, the quit message, and
// timers on the virtual clock.
#include <gtest/gtest.h>

#include "platform/testing.h"
#include "platform/win.h"
#include "tests/platform/user_fixture.h"

using namespace win;

namespace {

// Exercises the message queue and the timers on a clock that moves only when a test advances it or
// an idle GetMessageA does. Tests post, invalidate or set timers, then pull messages and check
// what arrives and in which order. Take removes and dispatches until nothing is left or the limit
// is spent. Dispatching matters, because a window that is never validated yields WM_PAINT again
// and again, and the limit ends the loop in that case.
std::vector<UINT> Take(HWND filter, int limit = 20) {
  std::vector<UINT> out;
  MSG m;
  while (limit-- > 0 && PeekMessageA(&m, filter, 0, 0, PM_REMOVE)) {
    out.push_back(m.message);
    DispatchMessageA(&m);
  }
  return out;
}

TEST_F(UserTest, PostedBeforePaintBeforeTimer) {
  HWND hwnd = MakeWindow("a", WS_OVERLAPPEDWINDOW, 200, 200);
  // The sources are made ready in the reverse of the expected order, paint first, then the timer,
  // then the posts, so the result has to come from priority and not from arrival.
  ShowWindow(hwnd, SW_SHOW);  // needs painting now
  SetTimer(hwnd, 1, 100, nullptr);
  win::testing::AdvanceVirtualTime(100);
  PostMessageA(hwnd, WM_USER, 0, 0);
  PostMessageA(hwnd, WM_USER + 1, 0, 0);
  EXPECT_EQ(Take(nullptr), (std::vector<UINT>{WM_USER, WM_USER + 1, WM_PAINT, WM_TIMER}));
  EXPECT_TRUE(Take(nullptr).empty()) << "the timer is not due again yet; the window is valid";
}

TEST_F(UserTest, PaintStaysUntilValidated) {
  HWND hwnd = MakeWindow("a", WS_OVERLAPPEDWINDOW, 200, 200);
  ShowWindow(hwnd, SW_SHOW);
  MSG m;
  // PM_REMOVE does not use up a WM_PAINT, since the message stands for an invalid area and not for
  // a queue entry. It comes back until something validates the window.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_PAINT);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) << "not dispatched, so still invalid";
  EXPECT_EQ(m.message, WM_PAINT);
  DispatchMessageA(&m);  // DefWindowProc validates
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  InvalidateRect(hwnd, nullptr, TRUE);
  EXPECT_TRUE(NeedsPaint(hwnd));
  ValidateRect(hwnd, nullptr);
  EXPECT_FALSE(NeedsPaint(hwnd));
}

TEST_F(UserTest, UpdateWindowPaintsAtOnceAndBeginPaintErases) {
  HWND hwnd = MakeWindow("a", WS_OVERLAPPEDWINDOW, 200, 200);
  ShowWindow(hwnd, SW_SHOW);
  Messages().clear();
  UpdateWindow(hwnd);
  ASSERT_GE(Messages().size(), 2u);
  EXPECT_EQ(Messages()[0].message, WM_PAINT);
  // The erase is sent from inside the paint handling, when BeginPaint runs, so it is recorded
  // after WM_PAINT.
  EXPECT_EQ(Messages()[1].message, WM_ERASEBKGND);
  EXPECT_FALSE(NeedsPaint(hwnd));
  Messages().clear();
  UpdateWindow(hwnd);
  EXPECT_TRUE(Messages().empty()) << "a valid window is not painted";
}

TEST_F(UserTest, WindowFilterLeavesOtherWindowsQueued) {
  HWND main = MakeWindow("main", WS_OVERLAPPEDWINDOW, 200, 200);
  HWND other = MakeWindow("other", WS_OVERLAPPEDWINDOW, 200, 200);
  // The message for main sits between two for the other window, so the filter has to step over
  // entry 1 without losing it or changing the order of 1 and 3.
  PostMessageA(other, WM_USER, 1, 0);
  PostMessageA(main, WM_USER, 2, 0);
  PostMessageA(other, WM_USER, 3, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, main, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 2u);
  EXPECT_FALSE(PeekMessageA(&m, main, 0, 0, PM_REMOVE));
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, 1u);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER, WM_USER, PM_REMOVE));
  EXPECT_EQ(m.wParam, 1u) << "PM_NOREMOVE left it";
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3u);
  // A message range filter.
  PostMessageA(main, WM_USER + 5, 0, 0);
  PostMessageA(main, WM_CHAR, 'x', 0);
  // WM_USER + 5 was posted earlier but lies outside the range, so the later WM_CHAR is taken
  // first.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE));
  EXPECT_EQ(m.message, WM_CHAR);
}

TEST_F(UserTest, QuitIsLeftToTheLoopThatTakesEveryWindow) {
  HWND main = MakeWindow("main", WS_OVERLAPPEDWINDOW, 200, 200);
  // The exit code travels in the wParam of WM_QUIT, so 3 has to turn up there.
  PostQuitMessage(3);
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, main, 0, 0, PM_REMOVE)) << "a pump of one window leaves the quit message";
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER, WM_USER, PM_REMOVE)) << "any range takes it";
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  PostMessageA(main, WM_USER, 0, 0);
  PostQuitMessage(0);
  EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE) << "posted messages come before the quit";
  // GetMessageA returns FALSE for WM_QUIT alone, which is what ends an ordinary message loop.
  EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
}

TEST_F(UserTest, KeyStrokesBecomeCharacters) {
  HWND hwnd = MakeWindow("a", WS_OVERLAPPEDWINDOW, 200, 200);
  // KeyStroke names no window, so the focus decides who receives the keys.
  SetFocus(hwnd);
  // The key code and the typed character are separate inputs: 'A' with 'a' gives 'a', and 'A' with
  // 'A' gives 'A'. Return and Escape pass no character yet still produce 13 and 27, while F4
  // produces none.
  struct Case {
    WPARAM vk;
    char ch;
    WPARAM expected;  // 0: no WM_CHAR
  } cases[] = {
      {VK_SPACE, ' ', ' '}, {'A', 'a', 'a'}, {'A', 'A', 'A'}, {VK_RETURN, 0, '\r'}, {VK_ESCAPE, 0, 0x1B},
      {VK_F4, 0, 0},
  };
  for (const auto& c : cases) {
    Messages().clear();
    ASSERT_TRUE(win::host::KeyStroke(c.vk, c.ch));
    Drain();
    std::vector<WPARAM> chars;
    for (const auto& m : Messages())
      if (m.message == WM_CHAR) chars.push_back(m.wParam);
    if (c.expected == 0)
      EXPECT_TRUE(chars.empty()) << c.vk;
    else
      EXPECT_EQ(chars, std::vector<WPARAM>{c.expected}) << c.vk;
    EXPECT_TRUE(Seen(WM_KEYDOWN) && Seen(WM_KEYUP));
  }
}

TEST_F(UserTest, TimersFireInDueOrderOnlyWhenTheClockMoves) {
  HWND hwnd = MakeWindow("a", WS_OVERLAPPEDWINDOW, 200, 200);
  // The longer timer is set first, so firing order cannot be mistaken for order of creation.
  SetTimer(hwnd, 1, 300, nullptr);
  SetTimer(hwnd, 2, 100, nullptr);
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  // At 1000 ms timer 2 has passed ten of its periods and timer 1 three, yet each owes a single
  // message. Timer 2 was due at 100 and timer 1 at 300, hence 2 before 1.
  win::testing::AdvanceVirtualTime(1000);
  std::vector<WPARAM> ids;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    if (m.message == WM_TIMER) ids.push_back(m.wParam);
  EXPECT_EQ(ids, (std::vector<WPARAM>{2, 1})) << "overdue timers fire once each, earliest first";
  EXPECT_TRUE(KillTimer(hwnd, 2));
  EXPECT_FALSE(KillTimer(hwnd, 2));
  // Setting a timer again restarts its period.
  SetTimer(hwnd, 1, 500, nullptr);
  // The clock stands at 1000 when the timer is set again, so it is due at 1500: nothing at 1499, a
  // message one millisecond later.
  win::testing::AdvanceVirtualTime(499);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  win::testing::AdvanceVirtualTime(1);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_TIMER);
  // A destroyed window's timers go with it.
  DestroyWindow(hwnd);
  win::testing::AdvanceVirtualTime(10000);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(UserTest, ZeroDelayTimerRunsAtTheShortestPeriod) {
  HWND hwnd = MakeWindow("a", WS_OVERLAPPEDWINDOW, 200, 200);
  EXPECT_EQ(SetTimer(hwnd, 1, 0, nullptr), 1u);
  MSG m;
  // A zero delay is not due at once; the clock has to move first, and 10 ms is enough.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  win::testing::AdvanceVirtualTime(10);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_TIMER);
}

TEST_F(UserTest, GetMessageMovesTheClockToTheNextTimerWhenIdle) {
  HWND hwnd = MakeWindow("a", WS_OVERLAPPEDWINDOW, 200, 200);
  SetTimer(hwnd, 1, 5000, nullptr);
  MSG m;
  // Nothing is posted and the window was never shown, so the timer is the only thing to wait for.
  // The wait is a jump of the virtual clock to 5000, and the message carries that time.
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(win::testing::VirtualTime(), 5000u);
  EXPECT_EQ(m.time, 5000u);
}

TEST_F(UserTest, WithNothingLeftTheHostClosesTheMainWindow) {
  // The loop below ends only on WM_QUIT. With this flag the fixture posts one when its window is
  // destroyed, and the 7 checked afterwards is its exit code.
  quitOnDestroy = true;
  HWND hwnd = MakeWindow("Lantern", WS_OVERLAPPEDWINDOW, 200, 200);
  ShowWindow(hwnd, SW_SHOW);
  MSG m;
  // No input is ever supplied: once the paint is done the queue is idle, and the host sends
  // WM_CLOSE, which leads to destruction and then to the quit.
  while (GetMessageA(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_TRUE(Seen(WM_CLOSE));
}

TEST_F(UserTest, SendMessageCallsAtOnceAndStaleHandlesAreRefused) {
  HWND hwnd = MakeWindow("a", WS_OVERLAPPEDWINDOW, 200, 200);
  Messages().clear();
  SendMessageA(hwnd, WM_USER, 5, 6);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].wParam, 5u);
  DestroyWindow(hwnd);
  // Each call reports a dead handle with its own failure value: FALSE, a result of 0, and a timer
  // id of 0.
  EXPECT_FALSE(PostMessageA(hwnd, WM_USER, 0, 0));
  EXPECT_EQ(SendMessageA(hwnd, WM_USER, 0, 0), 0);
  EXPECT_EQ(SetTimer(hwnd, 1, 10, nullptr), 0u);
}

}  // namespace

namespace {

TEST_F(UserTest, LongestTimerPeriodDoesNotWrapAround) {
  // A negative delay in seconds handed over as an unsigned count: just
  // under 49.7 days, not due at once.
  HWND hwnd = MakeWindow("a", WS_OVERLAPPEDWINDOW, 200, 200);
  // As a 32-bit unsigned value -5000 is 4294962296 ms. Read as signed, or wrapped when added to
  // the current time, it would count as overdue after the one-second step below.
  SetTimer(hwnd, 1, UINT(-5 * 1000), nullptr);
  win::testing::AdvanceVirtualTime(1000);
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace
