// lantern: the main window and the start-up that follows the command line.
#pragma once

#include "platform/win.h"

// Sets the menu items of the main window to the state of the file list and
// the show; does nothing without a window.
void UpdateMenus(win::HWND window);

// The start-up after the command line: the main window, the object runtime
// and the message loop. Returns the exit code.
int StartProgram();
