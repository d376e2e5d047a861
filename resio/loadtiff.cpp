// loadtiff: TIFF pictures are not decoded.
#include "resio/loadtiff.h"

int ReadTiff(FILE*, Picture*) { return 0; }
