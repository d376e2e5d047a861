// Window fit and drawing: sizes the main window to the reduced current
// picture, keeps the off-screen copy of the client area, builds and selects
// the window palette, and draws the current picture by the DIB path (8-bit
// pictures on a 256-colour palette display) or the render path.
#pragma once

#include <cstdint>

#include "lantern/src/dib.h"
#include "lantern/src/display.h"
#include "platform/win.h"

// The DIB of the last DIB-path drawing, or null.
extern DibImage* currentDib;

// The Image Information window while it is open, else null.
extern win::HWND infoWindow;

// Sizes the window to the reduced current picture (unless the reduced size is
// the one fitted last).
void FitWindow(win::HWND window);
// FitWindow when the client area differs from the reduced current picture.
void CheckWindowFit(win::HWND window);
// Forgets the last fitted size, so that the next FitWindow sizes the window.
void ResetWindowFit();

// Draws currentPicture into the window and the off-screen copy. A call made
// while a drawing is under way (through the render driver's message pump)
// does not start a second drawing: it is carried out once the running one
// has ended.
void DrawPicture(DisplayContext* context);
// 1 while DrawPicture (or the render driver) is drawing.
int IsDrawing();

// Replaces the window palette: the DIB's colour table when fromDib is set and
// there is a currentDib, else the 3-3-2 colour cube in code order.
void BuildWindowPalette(DisplayContext* context, int fromDib);
// Takes the window's context into windowDC and selects and realizes the
// window palette there and in the off-screen copy.
void SelectWindowPalette(DisplayContext* context);

// The off-screen copy of the client area (clientWidth x clientHeight),
// cleared to light grey. 1 on success, 0 on failure.
int CreateOffscreen(DisplayContext* context);
void DestroyOffscreen(DisplayContext* context);
// Copies the off-screen copy to windowDC.
void ShowOffscreen(DisplayContext* context);
