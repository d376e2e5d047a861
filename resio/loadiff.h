// loadiff: the IFF ILBM picture front end. Runs the chunk reader, fills the
// palette, mode word and pixel aspect, and turns the decoded planes into one
// of three picture kinds: indexed (optionally extra half-brite), planar true
// colour, or HAM expanded to planar true colour.
#pragma once

#include <cstdio>

#include "resio/picture.h"

// Reads the file (positioned anywhere: the reader seeks) into `picture`:
// planes, size, depth, palette, formatMode and aspect. 1 or 0; on failure the
// picture may hold planes and a palette that FreeIff releases.
int ReadIffPicture(FILE* file, Picture* picture);

// ReadIffPicture, then chooses the picture kind and its pixel reader. 1 or 0;
// a failure leaves no palette and no planes behind.
int ReadIff(FILE* file, Picture* picture);

// Releases the palette and the planes of the picture.
void FreeIff(Picture* picture);
