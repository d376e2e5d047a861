// A main-like window for the display tests and benchmarks: its window
// procedure handles the size, paint, character and draw messages the way
// the main window does, and MainLikeWindow sets up the object runtime, the
// window surface and the output classes at a chosen display depth.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "corvokit/corvokit.h"
#include "cvroot/cvroot.h"
#include "lantern/src/backpict.h"
#include "lantern/src/cmdline.h"
#include "lantern/src/dib.h"
#include "lantern/src/display.h"
#include "lantern/src/drawpict.h"
#include "lantern/src/shrender.h"
#include "platform/testing.h"
#include "platform/win.h"
#include "renio/winsurf.h"
#include "renout/ro_wind.h"
#include "renout/ro_wnd24.h"

namespace display_test {

// Builds a window that stands in for the program's main window and tears it down again. Open
// clears the layer and the display globals, then creates the window; its procedure fills
// displayContext and displaySettings on creation and rebuilds the off-screen copy on size changes,
// and last the output classes are registered. Drawings started directly or by WM_DRAWPICTURE then
// work on those globals, so one window can be open at a time. Close undoes this, window first and
// memory last.
constexpr win::UINT WM_DRAWPICTURE = 1352;

// WM_DRAWPICTURE messages the window has handled.
inline int& DrawMessages() {
  // A static inside an inline function is one counter shared by every source file that includes
  // this header.
  static int count = 0;
  return count;
}

// Paint messages the window has handled while the render driver was drawing.
inline int& PaintsWhileRendering() {
  static int count = 0;
  return count;
}

inline win::LRESULT MainLikeProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
  using namespace win;
  switch (message) {
    // Runs inside CreateWindowExA, before MainLikeWindow::window is assigned, so everything here
    // takes hwnd.
    case WM_CREATE:
      displayContext.settings = &displaySettings;
      displayContext.window = hwnd;
      InitRenderTemplate(&displaySettings.renderTemplate);
      InitPaletteDisplay(hwnd);
      CreateWindowSurface(hwnd);
      return 0;
    case WM_SIZE: {
      RECT client = {0, 0, 0, 0};
      GetClientRect(hwnd, &client);
      // An unchanged client size keeps the off-screen copy and the picture in it; going from
      // 120x48 to 100x48 replaces it.
      if (client.right != displaySettings.clientWidth || client.bottom != displaySettings.clientHeight) {
        displaySettings.clientWidth = int16_t(client.right);
        displaySettings.clientHeight = int16_t(client.bottom);
        displaySettings.renderTemplate.outputWidth = int16_t(client.right);
        displaySettings.renderTemplate.outputHeight = int16_t(client.bottom);
        if (displayContext.offscreenDC != nullptr) DestroyOffscreen(&displayContext);
        CreateOffscreen(&displayContext);
      }
      return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      PaintsWhileRendering() += IsRendering();
      displayContext.windowDC = BeginPaint(hwnd, &ps);
      // BeginPaint and EndPaint run for a minimised window too, because they validate the update
      // region; otherwise WM_PAINT would keep coming and PumpAll would not end.
      if (!IsIconic(hwnd)) ShowOffscreen(&displayContext);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_CHAR:
      // 32 is the space character. Tests post WM_KEYDOWN, and TranslateMessage in the message loop
      // turns it into this message.
      if (wParam == 32) RequestRenderStop();
      return 0;
    case WM_DRAWPICTURE:
      // Counted on arrival, so a request that comes in while another drawing runs is included even
      // though its drawing waits.
      ++DrawMessages();
      if (!IsIconic(hwnd)) DrawPicture(&displayContext);
      return 0;
    case WM_DESTROY:
      if (currentDib != nullptr) {
        FreeDib(currentDib);
        currentDib = nullptr;
      }
      DestroyOffscreen(&displayContext);
      ReleaseWindowSurface(hwnd);
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

struct MainLikeWindow {
  win::HWND window = nullptr;
  CvClient* client = nullptr;
  WindowSurface* surface = nullptr;

  // Pointers are only dropped here, not freed: the DIB is released by WM_DESTROY and the two
  // runtime blocks by Close.
  static void ResetDisplayGlobals() {
    displayContext = DisplayContext{};
    displaySettings = DisplaySettings{};
    currentPicture = nullptr;
    currentDib = nullptr;
    infoWindow = nullptr;
    paletteDisplay = 0;
    paletteActive = 0;
    windowSurface = nullptr;
    renderInterrupt = 0;
    sizeMode = 1;
    ResetWindowFit();
    DrawMessages() = 0;
    PaintsWhileRendering() = 0;
  }

  // A fresh layer at `bpp` bits per pixel, the window with a client area of
  // width x height, the runtime with the four classes. False on any failure.
  bool Open(int bpp, int clientWidth, int clientHeight, bool withMenu) {
    using namespace win;
    // The final 1 overwrites the depth left by an earlier Open, as when one test goes through 8
    // and then 24 bits.
    setenv("LANTERN_DISPLAY_BPP", std::to_string(bpp).c_str(), 1);
    win::testing::ResetLayer();
    win::testing::ClearMessageBoxes();
    ResetDisplayGlobals();

    client = static_cast<CvClient*>(CvAlloc("mainlike", __LINE__, sizeof(CvClient), 1));
    surface = static_cast<WindowSurface*>(CvAlloc("mainlike", __LINE__, sizeof(WindowSurface), 1));
    // After a failed Open, Close still frees whichever block was obtained.
    if (client == nullptr || surface == nullptr) return false;
    client->windowSurface = surface;
    windowSurface = surface;

    static const MenuItemTemplate menu[] = {
        {MF_POPUP | MF_END, 0, "&File"},
        {MF_END, 1001, "&Open..."},
    };
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (withMenu) {
      ResourceEntry entry = {ResourceKind::Menu, "DisplayTestMenu", menu};
      RegisterResources(instance, &entry, 1);
    }
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &MainLikeProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = "DisplayTestClass";
    wc.lpszMenuName = withMenu ? "DisplayTestMenu" : nullptr;
    // A class name can be registered once, and Close does not unregister it, so reopening relies
    // on the layer reset above.
    if (RegisterClassA(&wc) == 0) return false;
    // The extra 50 and 80 are only a rough allowance for the frame; SetClientSize then corrects
    // the size.
    window = CreateWindowExA(0, "DisplayTestClass", "Lantern", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0,
                             clientWidth + 50, clientHeight + 80, nullptr, nullptr, instance, nullptr);
    if (window == nullptr || !SetClientSize(clientWidth, clientHeight)) return false;
    ShowWindow(window, SW_SHOW);
    // Handles the start-up messages now, so that they don't turn up in the first drawing's pump.
    PumpAll();

    // The && chain stops at the first failure, and the runtime and root class come before the
    // output classes.
    return CvInit(client) != 0 && RegisterRootClass(client) == 1 && RegisterRenOutClass() == 1 &&
           RegisterColorToWndClass() == 1 && RegisterColToWnd24Class() == 1;
  }

  void Close() {
    using namespace win;
    // WM_DESTROY still uses the window surface, so this precedes freeing its block.
    if (window != nullptr && IsWindow(window)) DestroyWindow(window);
    window = nullptr;
    currentPicture = nullptr;
    infoWindow = nullptr;
    CvClFree();
    CvRegisterClient(nullptr);
    if (surface != nullptr) CvFree("mainlike", __LINE__, surface, sizeof(WindowSurface));
    if (client != nullptr) CvFree("mainlike", __LINE__, client, sizeof(CvClient));
    // Cleared because a test may call TearDown itself before the framework does; the second Close
    // then frees neither block again.
    surface = nullptr;
    client = nullptr;
    windowSurface = nullptr;
  }

  // Resizes the window so that its client area is width x height.
  bool SetClientSize(int width, int height) {
    using namespace win;
    RECT outer, inner;
    GetWindowRect(window, &outer);
    GetClientRect(window, &inner);
    // A client area starts at 0,0, so right and bottom are its size. An outer width of 170 around
    // 160 gives a frame of 10, and a request for 120 sets 130.
    int frameWidth = (outer.right - outer.left) - inner.right;
    int frameHeight = (outer.bottom - outer.top) - inner.bottom;
    SetWindowPos(window, nullptr, 0, 0, width + frameWidth, height + frameHeight, SWP_NOMOVE | SWP_NOZORDER);
    // Measured again because the system may not grant the requested size.
    GetClientRect(window, &inner);
    return inner.right == width && inner.bottom == height;
  }

  // Dispatches everything queued for any window (paint included).
  static void PumpAll() {
    win::MSG msg;
    while (win::PeekMessageA(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
      win::TranslateMessage(&msg);
      win::DispatchMessageA(&msg);
    }
  }
};

}  // namespace display_test
