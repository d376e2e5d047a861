// Display state of the main window and the sampling of the current picture.
#include "lantern/src/display.h"

using namespace win;

DisplayContext displayContext;
DisplaySettings displaySettings;
Picture* currentPicture = nullptr;
int32_t paletteDisplay = 0;

void InitPaletteDisplay(HWND window) {
  HDC dc = GetDC(window);
  if (dc == nullptr) return;
  if ((GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0 && GetDeviceCaps(dc, SIZEPALETTE) == 256) {
    paletteDisplay = 1;
  }
  ReleaseDC(window, dc);
}

int32_t SizeDivisor() {
  int32_t n = sizeMode;
  if (n < 1) return 1;
  if (n > 4) return 4;
  return n;
}

static inline void SetBackground(PixelRGB* out) {
  out->red = BACKGROUND_GREY;
  out->green = BACKGROUND_GREY;
  out->blue = BACKGROUND_GREY;
}

void SampleReduced(int y, int x, PixelRGB* out) {
  Picture* picture = currentPicture;
  if (picture == nullptr || picture->readPixel == nullptr) {
    SetBackground(out);
    return;
  }
  int32_t n = SizeDivisor();
  if (n == 1) {
    // Actual size: the reader's record as it is, spare byte included.
    if (x >= 0 && y >= 0 && x < picture->width && y < picture->height) {
      picture->readPixel(out, picture, x, y);
    } else {
      SetBackground(out);
    }
    return;
  }
  // The window pixel stands for the n x n block whose top-left pixel is
  // (x * n, y * n); it exists only when the whole block is inside the picture.
  if (x < 0 || y < 0 || (x + 1) * n > picture->width || (y + 1) * n > picture->height) {
    SetBackground(out);
    return;
  }
  int left = x * n;
  int top = y * n;
  int red = 0, green = 0, blue = 0;
  PixelRGB px = {0, 0, 0, 0};
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      picture->readPixel(&px, picture, left + j, top + i);
      red += px.red;
      green += px.green;
      blue += px.blue;
    }
  }
  int area = n * n;
  out->red = uint8_t(red / area);
  out->green = uint8_t(green / area);
  out->blue = uint8_t(blue / area);
}
