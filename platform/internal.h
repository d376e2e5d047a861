// Inside the platform layer only: what USER (windows, messages) and GDI (the
// emulated display) ask of each other. The program never includes this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace win::internal {

// --- Provided by USER -------------------------------------------------------------------------------
bool WindowExists(HWND hwnd);
void WindowClientSize(HWND hwnd, int* width, int* height);  // 0 x 0 while minimised
HBRUSH WindowClassBrush(HWND hwnd);                           // null when the class has none
bool WindowHasOwnDC(HWND hwnd);                               // CS_OWNDC
bool WindowIsTopLevel(HWND hwnd);
std::vector<HWND> TopLevelWindows();                          // in creation order
// GDI calls this after it changed pixels of a window's framebuffer (or the
// system palette changed what they look like); USER hands it to the host.
void NotifyPixelsChanged(HWND hwnd, const RECT& rect);

// --- Provided by GDI --------------------------------------------------------------------------------
// USER tells GDI about a window's client area: created, resized (also to 0 x 0
// when minimised, and back), destroyed. A resized framebuffer keeps what fits.
void OnWindowCreated(HWND hwnd, int clientWidth, int clientHeight);
void OnWindowResized(HWND hwnd, int clientWidth, int clientHeight);
void OnWindowDestroyed(HWND hwnd);
// USER tells GDI that a top-level window became the active one (shown or
// restored); on the palette display GDI then sends it WM_QUERYNEWPALETTE,
// once per activation.
void OnWindowActivated(HWND hwnd);

int DisplayBitsPerPixel();  // LANTERN_DISPLAY_BPP: 8, 16, 24 or 32

// What a viewer sees of a window's client area, as 8-bit red, green, blue
// triples row by row from the top (through the current system palette at 8
// bits). False for an unknown window.
bool ReadWindowPixels(HWND hwnd, int* width, int* height, std::vector<uint8_t>* rgb);
// Writes that view to a file, PNG or PPM by the file's extension.
bool WriteWindowSnapshot(HWND hwnd, const std::string& hostPath);
// Grows each time the window's pixels (or the system palette) change.
uint64_t WindowPixelsVersion(HWND hwnd);
// Forgets every device context, bitmap, brush, palette and framebuffer and
// the system palette's state, and reads LANTERN_DISPLAY_BPP again (for
// ResetLayer; windows must be destroyed first).
void ResetDisplay();

}  // namespace win::internal
