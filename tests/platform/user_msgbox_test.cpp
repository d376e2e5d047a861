// Message boxes on the headless host: queued answers, default buttons, the
// owner disabled while the box is up, and the log line.
#include <gtest/gtest.h>

#include "platform/testing.h"
#include "platform/win.h"
#include "tests/platform/user_fixture.h"

using namespace win;

namespace {

// Shows message boxes with no user present and checks the button each one returns. An answer comes
// from the queue or from script lines when there is one the box can use, and otherwise from the
// box's default button. Every box shown is also recorded with its text, caption, owner and answer,
// and written to the log. The owner is disabled and enabled again around the call.
TEST_F(UserTest, BoxWithoutQueuedAnswerTakesItsDefaultButton) {
  // Without a default flag the first button wins, so Retry/Cancel gives Retry. MB_DEFBUTTON2 moves
  // the default to the second: No in Yes/No, Cancel in OK/Cancel.
  struct Case {
    UINT type;
    int expected;
  } cases[] = {
      {MB_OK | MB_ICONERROR, IDOK},
      {MB_RETRYCANCEL | MB_ICONERROR, IDRETRY},
      {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_ICONWARNING, IDYES},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageBoxA(nullptr, "t", "Lantern", c.type), c.expected) << c.type;
  ASSERT_EQ(win::testing::MessageBoxesShown().size(), std::size(cases));
}

TEST_F(UserTest, QueuedAnswersComeInOrderAndOnlyOfferedButtonsCount) {
  win::testing::QueueMessageBoxAnswer(IDCANCEL);
  win::testing::QueueMessageBoxAnswer(IDYES);  // an OK box cannot answer yes
  win::testing::QueueMessageBoxAnswer(IDRETRY);
  EXPECT_EQ(MessageBoxA(nullptr, "a", "Lantern", MB_RETRYCANCEL), IDCANCEL);
  // The answer in turn is IDYES, which this box does not offer, so it gives its own IDOK.
  EXPECT_EQ(MessageBoxA(nullptr, "b", "Lantern", MB_OK), IDOK);
  EXPECT_EQ(MessageBoxA(nullptr, "c", "Lantern", MB_RETRYCANCEL), IDRETRY);
  const auto& shown = win::testing::MessageBoxesShown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].text, "a");
  EXPECT_EQ(shown[0].caption, "Lantern");
  EXPECT_EQ(shown[0].answer, IDCANCEL);
  EXPECT_EQ(shown[1].answer, IDOK);
  win::testing::ClearMessageBoxes();
  EXPECT_TRUE(win::testing::MessageBoxesShown().empty());
}

TEST_F(UserTest, OwnerIsDisabledWhileTheBoxIsUp) {
  HWND owner = MakeWindow("Lantern", WS_OVERLAPPEDWINDOW, 300, 200);
  SetFocus(owner);
  // Creation and focus messages are dropped here, so the WM_ENABLE messages counted below belong
  // to the box.
  Messages().clear();
  MessageBoxA(owner, "Cannot load file", "Lantern", MB_OK | MB_ICONERROR);
  std::vector<WPARAM> enables;
  for (const auto& m : Messages())
    if (m.message == WM_ENABLE) enables.push_back(m.wParam);
  EXPECT_EQ(enables, (std::vector<WPARAM>{FALSE, TRUE}));
  EXPECT_TRUE(IsWindowEnabled(owner));
  // Disabling a window takes its focus away, so the box has to give it back after enabling the
  // owner.
  EXPECT_EQ(GetFocus(), owner);
  EXPECT_EQ(win::testing::MessageBoxesShown().back().owner, owner);
}

TEST_F(UserTest, MessageBoxLogLine) {
  win::testing::AdvanceVirtualTime(5000);
  MessageBoxA(nullptr, "Cannot load file", "Lantern", MB_OK | MB_ICONERROR);
  // MB_ICONHAND and MB_ICONERROR are the same value, so both boxes log icon=error.
  MessageBoxA(nullptr, "RegisterClass failed", "Lantern", MB_RETRYCANCEL | MB_ICONHAND);
  EXPECT_EQ(Log(),
            "5000 messagebox caption=\"Lantern\" icon=error buttons=ok text=\"Cannot load file\" answer=ok\n"
            "5000 messagebox caption=\"Lantern\" icon=error buttons=retrycancel text=\"RegisterClass failed\" "
            "answer=retry\n");
  // Showing a box costs no virtual time, which is why both lines carry the same 5000.
  EXPECT_EQ(win::testing::VirtualTime(), 5000u);
  win::testing::ResetLayer();
  EXPECT_EQ(win::testing::VirtualTime(), 0u);
}

}  // namespace

namespace {

TEST_F(UserTest, ScriptLinesAnswerTheBoxThatIsUp) {
  // One line serves one box in turn: Escape cancels, "answer no" picks No, Enter takes the default
  // Retry, and Escape on the fourth box gives OK. The fifth meets the wait line and falls back to
  // its default.
  win::testing::PlayScript("key escape\nanswer no\nkey enter\nkey escape\nwait 10\n");
  EXPECT_EQ(MessageBoxA(nullptr, "a", "Lantern", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBoxA(nullptr, "b", "Lantern", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "c", "Lantern", MB_RETRYCANCEL), IDRETRY);
  EXPECT_EQ(MessageBoxA(nullptr, "d", "Lantern", MB_OK), IDOK) << "Escape is OK in a box with OK alone";
  EXPECT_EQ(MessageBoxA(nullptr, "e", "Lantern", MB_YESNO | MB_DEFBUTTON2), IDNO) << "a wait line is not an answer";
}

}  // namespace
