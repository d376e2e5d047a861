// ColToWnd24: the render-output class of every display that is not an 8-bit
// palette display. Each row becomes a one-row 24-bit DIB, with a little noise
// when dithering is on, and is copied into the window and the off-screen copy.
#pragma once

#include <cstdint>

#include "corvokit/corvokit.h"

// Upper bound (exclusive) of the noise added per pixel on a display of
// `bitsPerPixel` for a dither amount.
int NoiseAmplitudeFor(int bitsPerPixel, int ditherAmount);

// A row's width rounded up to a multiple of 4 pixels.
inline int PaddedWidth(int areaWidth) { return (areaWidth + 3) & ~3; }

CvResult ColToWnd24Dispatcher(CvClass* cls, void* object, uint32_t message, void* argument);
// 1 when the class was made, else 0.
int RegisterColToWnd24Class();
