// A fresh layer for each USER test, a window class whose procedure records
// every message it hears, and the event log captured in a string.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing.h"
#include "platform/win.h"

class UserTest : public ::testing::Test {
 public:
  static UserTest* current;
  bool failCreate = false;  // WM_CREATE answers -1
  // Called for each message before default processing; a true return stops it.
  bool (*hook)(win::HWND, win::UINT, win::WPARAM, win::LPARAM, win::LRESULT*) = nullptr;

  static win::LRESULT Proc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    win::MSG m{hwnd, message, wParam, lParam, 0, {0, 0}};
    current->messages_.push_back(m);
    if (message == win::WM_CREATE && current->failCreate) return -1;
    win::LRESULT result = 0;
    if (current->hook != nullptr && current->hook(hwnd, message, wParam, lParam, &result)) return result;
    if (message == win::WM_DESTROY && current->quitOnDestroy) win::PostQuitMessage(7);
    return win::DefWindowProcA(hwnd, message, wParam, lParam);
  }

  bool quitOnDestroy = false;

  static win::WNDCLASSA ClassFor(const char* name) {
    win::WNDCLASSA wc{};
    wc.style = win::CS_HREDRAW | win::CS_VREDRAW | win::CS_OWNDC;
    wc.lpfnWndProc = &UserTest::Proc;
    wc.hCursor = win::LoadCursorA(nullptr, win::IDC_ARROW);
    wc.hbrBackground = static_cast<win::HBRUSH>(win::GetStockObject(win::LTGRAY_BRUSH));
    wc.lpszClassName = name;
    return wc;
  }

  // A small menu: File (Open 1001, separator, Exit 1009), List (Run 2005, Stop 2006).
  static const win::MenuItemTemplate* TestMenu() {
    using namespace win;
    static const MenuItemTemplate items[] = {
        {MF_POPUP, 0, "&File"},   {0, 1001, "&Open..."}, {MF_SEPARATOR, 0, nullptr},
        {MF_END, 1009, "E&xit\tAlt+F4"},
        {MF_POPUP | MF_END, 0, "&List"}, {0, 2005, "&Run"}, {MF_END, 2006, "S&top"},
    };
    return items;
  }

  win::HWND MakeWindow(const char* title, win::DWORD style, int width, int height, bool withMenu = false,
                       win::DWORD exStyle = 0) {
    using namespace win;
    const char* cls = withMenu ? "TestMenuClass" : "TestClass";
    WNDCLASSA wc = ClassFor(cls);
    if (withMenu) {
      static const ResourceEntry res[] = {{ResourceKind::Menu, "TestMenu", TestMenu()}};
      RegisterResources(GetModuleHandleA(nullptr), res, 1);
      wc.lpszMenuName = "TestMenu";
      wc.hInstance = GetModuleHandleA(nullptr);
    }
    RegisterClassA(&wc);  // a second registration fails, which is fine here
    return CreateWindowExA(exStyle, cls, title, style, CW_USEDEFAULT, 0, width, height, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  }

  std::vector<win::MSG>& Messages() { return messages_; }
  bool Seen(win::UINT message) const {
    for (const auto& m : messages_)
      if (m.message == message) return true;
    return false;
  }
  std::vector<win::MSG> Sizes() const {
    std::vector<win::MSG> out;
    for (const auto& m : messages_)
      if (m.message == win::WM_SIZE) out.push_back(m);
    return out;
  }
  static bool NeedsPaint(win::HWND hwnd) {
    win::MSG m;
    return win::PeekMessageA(&m, hwnd, win::WM_PAINT, win::WM_PAINT, win::PM_NOREMOVE) && m.hwnd == hwnd;
  }
  const std::string& Log() const { return log_; }
  void ClearLog() { log_.clear(); }

  // Runs queued messages (and what they cause) until nothing is left; does
  // not wait and does not move the clock.
  void Drain() {
    win::MSG m;
    while (win::PeekMessageA(&m, nullptr, 0, 0, win::PM_REMOVE)) {
      if (m.message == win::WM_QUIT) {
        quitSeen = true;
        quitCode = int(m.wParam);
        continue;
      }
      win::TranslateMessage(&m);
      win::DispatchMessageA(&m);
    }
  }
  bool quitSeen = false;
  int quitCode = -1;

 protected:
  void SetUp() override {
    win::testing::ResetLayer();
    win::testing::CaptureLog(&log_);
    current = this;
  }
  void TearDown() override {
    win::testing::ResetLayer();
    win::testing::CaptureLog(nullptr);
    current = nullptr;
  }

 private:
  std::vector<win::MSG> messages_;
  std::string log_;
};

inline UserTest* UserTest::current = nullptr;
