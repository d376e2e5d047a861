// loadbmp: Windows and OS/2 bitmap files, uncompressed or RLE8, kept in the
// file's bottom-up row order in one global-memory block.
#pragma once

#include <cstdio>

#include "resio/picture.h"

// Reads the bitmap at the start of `file` into `picture`; 1, or 0 with
// everything it allocated released again.
int ReadBmp(FILE* file, Picture* picture);
// Releases the pixel block, the palette and an RGB buffer if there is one.
void FreeBmp(Picture* picture);
