// ColorToWnd: the render-output class of 8-bit palette displays. Each row is
// dithered (ordered 2 x 2), cut to a 3-3-2 colour code, mapped through a
// colour table to the nearest entry of the window palette, and copied into
// the window and the off-screen copy.
#pragma once

#include <cstdint>

#include "corvokit/corvokit.h"

// The ordered dither's three offsets for a dither amount (8 colour bits).
struct OrderedDither {
  uint8_t level;  // even row, even column
  uint8_t mask;   // odd row, odd column
  uint8_t half;   // even row, odd column
};
OrderedDither OrderedDitherFor(int ditherAmount);

// The offset of the ordered dither at column x of row y.
inline int DitherOffset(const OrderedDither& dither, int x, int y) {
  if ((y & 1) == 0) return (x & 1) == 0 ? dither.level : dither.half;
  return (x & 1) != 0 ? dither.mask : 0;
}

CvResult ColorToWndDispatcher(CvClass* cls, void* object, uint32_t message, void* argument);
// 1 when the class was made, else 0.
int RegisterColorToWndClass();
