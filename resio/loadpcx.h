// loadpcx: run-length-encoded PCX files of 1, 2, 4 or 8 bits per pixel,
// kept in bit planes, with the header palette or the 256-colour end palette.
#pragma once

#include <cstdio>

#include "resio/picture.h"

// Reads the PCX file at the start of `file` into `picture`; 1, or 0 with
// everything it allocated released again. Not reentrant: the line buffer is
// the reader's static working state.
int ReadPcx(FILE* file, Picture* picture);
// Releases the line buffer, the planes, the palette and an RGB buffer.
void FreePcx(Picture* picture);
