// lantern: the main window and the start-up that follows the command line.
#pragma once

#include "platform/win.h"

// The main window's private message: draw the current picture now. Both
// parameters 0.
constexpr win::UINT WM_DRAWPICTURE = 1352;

// Timer 1 of the main window paces the slide show.
constexpr win::UINT_PTR SHOW_TIMER = 1;

// The help file, found beside the program.
extern const char HELP_FILE[];  // "lantern.hlp"

// The program instance: kept by the entry point for loading resources and
// creating dialogs; StartProgram takes the program's own when it is null.
extern win::HINSTANCE programInstance;

// The main window while it exists, else null.
extern win::HWND mainWindow;

// Sets the menu items of the main window to the state of the file list and
// the show; does nothing without a window.
void UpdateMenus(win::HWND window);

// The window procedure of "LanternClass".
win::LRESULT LanternWindowProc(win::HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

// Registers "LanternClass"; on failure asks Retry or Cancel. 1 when the class
// is registered, 0 when the user gave up.
int RegisterMainClass();

// Registers the program with the object runtime and makes the Root class;
// reports a failure with its source location. 1 on success, else 0.
int RegisterClient();

// The start-up up to the message loop: the resources, the window class and
// the main window, the object runtime with the program's classes; the window
// is shown. Null when the start-up ended (the exit code is then 0).
win::HWND OpenMainWindow();
// The message loop until the quit message, then the shutdown. Returns the
// exit code the quit message carries.
int RunMainLoop();
// Releases the picture on show, the classes made with the object runtime, the
// client record and the window surface record: the end of the shutdown.
void ReleaseProgram();

// The start-up after the command line: the main window, the object runtime
// and the message loop. Returns the exit code.
int StartProgram();
