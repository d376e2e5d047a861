// dialogs: Display Options, Window Options, File List, About and the modeless
// Image Information window. The window's handle, infoWindow, is kept with the
// drawing (drawpict.h), which sends it its refresh request.
#pragma once

#include "platform/win.h"

// The dialog procedures of templates 100 to 500.
win::INT_PTR DisplayOptionsProc(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
win::INT_PTR WindowOptionsProc(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
win::INT_PTR FileListProc(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
win::INT_PTR AboutProc(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
win::INT_PTR InformationProc(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

// Runs one of the modal dialogs (template 100, 200, 300 or 400) owned by
// `owner`; returns the dialog's result.
win::INT_PTR RunModalDialog(win::HINSTANCE instance, win::WORD templateId, win::HWND owner);

// Opens the Image Information window owned by `owner` into infoWindow and
// shows it, with the current picture's values when there is one. 1 when the
// window is open.
int OpenInformationWindow(win::HINSTANCE instance, win::HWND owner);
// Closes it (WM_CLOSE); infoWindow becomes null.
void CloseInformationWindow();
