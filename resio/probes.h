// probes: recognise each picture format by the first bytes of an open file.
// Every probe reads from the start of the file and puts the position back at
// the start before it returns; a file too short for a probe's bytes does not
// match it.
#pragma once

#include <cstdio>

bool IsIffFile(FILE* file);   // "FORM" at 0 and "ILBM" at 8
bool IsBmpFile(FILE* file);   // "BM"
bool IsPcxFile(FILE* file);   // 10, then version 0, 2, 3, 4 or 5
bool IsTiffFile(FILE* file);  // "II*" and a zero byte (little-endian TIFF)
bool IsTgaFile(FILE* file);   // no id, no colour map, type 2, 24 or 32 bits per pixel
bool IsPpmFile(FILE* file);   // "P6", or "P5" (grey)
bool IsJpegFile(FILE* file);  // 0xFF

// 1 when the file opens as named and one of the probes IFF, BMP, PCX, TIFF,
// TGA and JPEG recognises it, 0 otherwise (a PPM file answers 0 here, so the
// file list reads it as a list file).
int CheckPictureFile(const char* path);
