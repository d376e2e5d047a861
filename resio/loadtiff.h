// loadtiff: little-endian TIFF files are recognised, and refused.
#pragma once

#include <cstdio>

#include "resio/picture.h"

// Always 0: reads nothing and allocates nothing, so a TIFF file fails in a
// defined way instead of being tried by the later probes.
int ReadTiff(FILE* file, Picture* picture);
