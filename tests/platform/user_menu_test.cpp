// Menus from a resource table: structure, enabling and greying by command
// and by position, check marks, and what choosing an item does.
#include <gtest/gtest.h>

#include "platform/testing.h"
#include "platform/win.h"
#include "tests/platform/user_fixture.h"

using namespace win;

namespace {

// Checks the menu layer against one resource menu, reached through GetMenu on a window the fixture
// makes with its menu flag set. The first test reads the structure, the second changes item states
// and checks the previous state that comes back, and the third chooses items through the host and
// looks for the outcome in the message queue and the log. Command ids are searched for from the
// bar down, while positions count the bar's own entries.
TEST_F(UserTest, ClassMenuIsBuiltFromTheTable) {
  HWND hwnd = MakeWindow("Lantern", WS_CAPTION | WS_SYSMENU, 300, 200, /*withMenu=*/true);
  HMENU bar = GetMenu(hwnd);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  HMENU file = GetSubMenu(bar, 0);
  HMENU list = GetSubMenu(bar, 1);
  ASSERT_NE(file, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(GetSubMenu(bar, 2), nullptr);
  EXPECT_EQ(GetMenuItemCount(file), 3);
  EXPECT_EQ(GetMenuItemCount(list), 2);
  EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
  EXPECT_EQ(GetMenuState(bar, 2005, MF_BYCOMMAND), MF_ENABLED) << "by command searches the popups";
  EXPECT_EQ(GetMenuState(bar, 4242, MF_BYCOMMAND), 0xFFFFFFFFu);
  auto described = win::host::DescribeMenuBar(hwnd);
  ASSERT_EQ(described.size(), 2u);
  EXPECT_EQ(described[0].text, "&File");
  EXPECT_EQ(described[0].items[2].text, "E&xit\tAlt+F4");
}

TEST_F(UserTest, EnableAndCheckReturnThePreviousState) {
  HWND hwnd = MakeWindow("Lantern", WS_CAPTION | WS_SYSMENU, 300, 200, true);
  HMENU bar = GetMenu(hwnd);
  // Each change is checked by the next call: the second returns MF_GRAYED only because the first
  // took effect.
  EXPECT_EQ(EnableMenuItem(bar, 2005, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(EnableMenuItem(bar, 2005, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(bar, 0, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
  // The bar has two entries, so position 9 names nothing and the result is all ones instead of a
  // state.
  EXPECT_EQ(EnableMenuItem(bar, 9, MF_BYPOSITION | MF_GRAYED), 0xFFFFFFFFu);
  EXPECT_EQ(CheckMenuItem(bar, 2006, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(CheckMenuItem(bar, 2006, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(bar, 4242, MF_BYCOMMAND | MF_CHECKED), 0xFFFFFFFFu);
  EXPECT_TRUE(DrawMenuBar(hwnd));
}

TEST_F(UserTest, ChoosingAnItemPostsItsCommandUnlessItIsGrey) {
  HWND hwnd = MakeWindow("Lantern", WS_CAPTION | WS_SYSMENU, 300, 200, true);
  HMENU bar = GetMenu(hwnd);
  // The clock value becomes the "5000" in front of the log lines matched at the end.
  win::testing::AdvanceVirtualTime(5000);
  EXPECT_EQ(win::host::ChooseMenuCommand(hwnd, 2005), win::host::MenuChoice::Posted);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_COMMAND);
  EXPECT_EQ(LOWORD(m.wParam), 2005);
  // A high word of 0 marks a command from a menu; an accelerator would give 1.
  EXPECT_EQ(HIWORD(m.wParam), 0);

  EnableMenuItem(bar, 2005, MF_BYCOMMAND | MF_GRAYED);
  EXPECT_EQ(win::host::ChooseMenuCommand(hwnd, 2005), win::host::MenuChoice::Grey);
  // A whole popup greyed by position greys its items too.
  EnableMenuItem(bar, 0, MF_BYPOSITION | MF_GRAYED);
  // Item 1001 was never greyed itself, so this answer comes from its popup at position 0.
  EXPECT_EQ(win::host::ChooseMenuCommand(hwnd, 1001), win::host::MenuChoice::Grey);
  EXPECT_EQ(win::host::ChooseMenuCommand(hwnd, 4242), win::host::MenuChoice::NoSuchItem);
  // The one posted command was removed above, so an empty queue shows that the three later choices
  // posted nothing.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_NE(Log().find("5000 menu 2005 grey\n5000 menu 1001 grey\n"), std::string::npos) << Log();
}

}  // namespace
