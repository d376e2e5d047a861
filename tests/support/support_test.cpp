/*
 * Checks the 16- and 32-bit byte swaps and the error box. SetErrorLocation records a path and a
 * line number, and ReportError puts them before its formatted message and shows the result in a
 * message box. The tests read that box back from the platform layer's list of boxes shown. The
 * list and the focus window outlive a single call, so the fixture resets the layer before and
 * after each test. A test that checks the text sets the location first.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/testing.h"
#include "platform/user.h"
#include "support/support.h"

namespace {

TEST(ByteOrder, SwapsAndSwapsBack) {
  EXPECT_EQ(Swap16(0x1234), 0x3412);
  EXPECT_EQ(Swap32(0x12345678u), 0x78563412u);
  // Swapping twice must give the value back, including where a byte has its top bit set and a sign
  // could spread.
  for (uint16_t v : {uint16_t(0), uint16_t(0x00FF), uint16_t(0xFF00), uint16_t(0xBEEF)}) EXPECT_EQ(Swap16(Swap16(v)), v);
  for (uint32_t v : {0u, 0x000000FFu, 0xFF000000u, 0xDEADBEEFu, 0x01020304u}) EXPECT_EQ(Swap32(Swap32(v)), v);
}

class ErrorBox : public ::testing::Test {
 protected:
  void SetUp() override { win::testing::ResetLayer(); }
  void TearDown() override { win::testing::ResetLayer(); }
};

// With no focus window there is no class name to show, so a fixed caption and a null owner take
// its place. ReportError returns 0.
TEST_F(ErrorBox, WithoutFocusCaptionIsCorvoAndNoOwner) {
  SetErrorLocation("\\v3\\lantern\\src\\lantern", 312);
  EXPECT_EQ(ReportError("Cannot register class %s", "RenOut"), 0);
  const auto& boxes = win::testing::MessageBoxesShown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Corvo");
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(boxes[0].text, "\\v3\\lantern\\src\\lantern (312): Cannot register class RenOut");
  EXPECT_EQ(boxes[0].type, win::MB_OK | win::MB_ICONINFORMATION);
}

TEST_F(ErrorBox, CaptionIsTheFocusWindowsClassCutTo29) {
  struct Case { const char* className; const char* caption; } cases[] = {
      {"LanternClass", "LanternClass"},
      {"AClassNameOfMoreThanTwentyNineCharacters", "AClassNameOfMoreThanTwentyNin"},
  };
  for (const Case& c : cases) {
    win::WNDCLASSA wc{};
    wc.lpfnWndProc = win::DefWindowProcA;
    wc.lpszClassName = c.className;
    ASSERT_NE(win::RegisterClassA(&wc), 0);
    win::HWND hwnd = win::CreateWindowExA(0, c.className, "", win::WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                          nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    win::SetFocus(hwnd);
    // Empties the list, so that the count of one below also holds on the second pass.
    win::testing::ClearMessageBoxes();
    ReportError("x");
    const auto& boxes = win::testing::MessageBoxesShown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, c.caption);
    EXPECT_EQ(boxes[0].owner, hwnd);
    // Takes the focus window away before the next case registers and focuses its own.
    win::DestroyWindow(hwnd);
  }
}

TEST_F(ErrorBox, LongTextsAreCut) {
  std::string longPath(200, 'p');
  SetErrorLocation(longPath.c_str(), -4);
  std::string longMessage(150, 'm');
  ReportError("%s", longMessage.c_str());
  const auto& boxes = win::testing::MessageBoxesShown();
  ASSERT_EQ(boxes.size(), 1u);
  // The path keeps 127 of its 200 characters and the message 99 of its 150, each cut on its own,
  // so the line number between them survives. A negative line prints with its sign.
  EXPECT_EQ(boxes[0].text, std::string(127, 'p') + " (-4): " + std::string(99, 'm'));

  // A later location replaces the whole record.
  SetErrorLocation("short", 1);
  ReportError("x");
  EXPECT_EQ(win::testing::MessageBoxesShown().back().text, "short (1): x");
}

}  // namespace
