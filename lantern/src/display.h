// Display state of the main window and the sampling of the current picture
// to window pixels.
#pragma once

#include <cstdint>

#include "lantern/src/cmdline.h"
#include "lantern/src/shrender.h"
#include "platform/win.h"
#include "resio/picture.h"

struct DisplaySettings;

// The main window's drawing state.
struct DisplayContext {
  DisplaySettings* settings;
  win::HWND window;
  win::HDC windowDC;             // context of the drawing step in progress, or the paint context
  win::HDC offscreenDC;          // memory context with the off-screen copy of the client area, or null
  win::HBITMAP offscreenBitmap;  // bitmap of client size selected into offscreenDC
  win::HBITMAP previousBitmap;   // what offscreenDC held before offscreenBitmap
};

struct DisplaySettings {
  int16_t clientWidth;  // kept by the main window's size handling
  int16_t clientHeight;
  RenderTemplate renderTemplate;  // its outputWidth and outputHeight follow the client size
};

extern DisplayContext displayContext;
extern DisplaySettings displaySettings;

// The picture on show, or null.
extern Picture* currentPicture;

// 1 when the display is a palette device with exactly 256 entries.
extern int32_t paletteDisplay;
// Sets paletteDisplay from the window's device context (RC_PALETTE in
// RASTERCAPS and a SIZEPALETTE of 256). Called by the window's creation.
void InitPaletteDisplay(win::HWND window);

// The colour of window pixels beyond the reduced picture: the light grey of
// the window's background.
constexpr uint8_t BACKGROUND_GREY = 192;

// The size divisor in use: sizeMode, held to 1..4.
int32_t SizeDivisor();

// The reduced sizes and pixels outside the picture: SamplePixel's path for
// everything but a pixel of a picture shown at actual size.
void SampleReduced(int y, int x, PixelRGB* out);

// Colour of the window pixel in row y, column x of currentPicture reduced by
// sizeMode. With sizeMode 1 `out` receives the reader's whole record; with 2
// to 4 the red, green and blue averages of the n x n block and `spare` is
// left alone. Pixels outside the reduced picture (or without a picture) get
// the background grey; the picture is never read outside its bounds.
// Called for every window pixel, so actual size is handled here inline.
inline void SamplePixel(int y, int x, PixelRGB* out) {
  Picture* picture = currentPicture;
  if (sizeMode == 1 && picture != nullptr && x >= 0 && y >= 0 && x < picture->width && y < picture->height &&
      picture->readPixel != nullptr) {
    picture->readPixel(out, picture, x, y);
    return;
  }
  SampleReduced(y, x, out);
}
