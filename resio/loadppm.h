// loadppm: binary PPM ("P6") and PGM ("P5") files, read into an RGB buffer.
#pragma once

#include <cstdio>

#include "resio/picture.h"

// Reads the file at the start of `file`; 1, or 0 with everything it
// allocated released again.
int ReadPpm(FILE* file, Picture* picture);
