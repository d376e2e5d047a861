// loadtga: uncompressed true-colour Targa files of 24 or 32 bits per pixel.
#pragma once

#include <cstdio>

#include "resio/picture.h"

// Reads the Targa file at the start of `file` into an RGB buffer; 1, or 0
// with everything it allocated released again.
int ReadTga(FILE* file, Picture* picture);
// Releases the RGB buffer if there is one.
void FreeTga(Picture* picture);
