// Tests of the main window and the dialogs dispatch what is queued without
// waiting for anything (a quit message is dropped: the test ends the program).
#pragma once

#include "platform/win.h"

inline void PumpQueued() {
  win::MSG m;
  while (win::PeekMessageA(&m, nullptr, 0, 0, win::PM_REMOVE)) {
    if (m.message == win::WM_QUIT) continue;
    win::TranslateMessage(&m);
    win::DispatchMessageA(&m);
  }
}
