// The window surface: the main window's first logical palette (the 3-3-2
// colour cube in a fixed order), the handle every palette user finds it by,
// and the flag that tells the output classes a palette of our own is in place.
#pragma once

#include <cstdint>

#include "platform/win.h"

struct WindowSurface {
  win::HPALETTE windowPalette;  // the window's logical palette; null until one is made
};

// The record the main window's creation allocates (zero-filled, from the
// object runtime) and hands to the object runtime's client record. The
// creation sets this pointer before CreateWindowSurface; null means there is
// no surface, and the palette steps then do nothing.
extern WindowSurface* windowSurface;

// The palette's handle, or null when there is no surface or no palette.
win::HPALETTE WindowPalette();

// 0 from start until CreateWindowSurface has made, selected and realized its
// palette; 1 from then on.
extern int32_t paletteActive;

// The colour code (RRRGGGBB) of each position of the first palette.
extern const uint8_t PaletteOrder[256];

// Makes the first palette, selects and realizes it in the window's context
// with the static colours given up to the program. 0 on success, -1 on failure.
int CreateWindowSurface(win::HWND window);
// Gives the display back its static colours and element colours and deletes
// the window palette.
void ReleaseWindowSurface(win::HWND window);

// The index of the entry of `palette` nearest to (red, green, blue), looking
// at entries first..count-1; on a tie the lowest index wins. -1 when the
// entries cannot be read.
int FindNearestEntry(win::HPALETTE palette, int count, int red, int green, int blue, int first);
