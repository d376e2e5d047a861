// probes: the format probes and the picture check.
#include "resio/probes.h"

#include <cstring>

#include "platform/win.h"

// Reads the first `count` bytes into `out` and rewinds; false when the file
// holds fewer bytes.
static bool ReadHead(FILE* file, unsigned char* out, size_t count) {
  if (!file) return false;
  bool whole = std::fseek(file, 0, SEEK_SET) == 0 && std::fread(out, 1, count, file) == count;
  // Rewinds after a failed read too, so the next probe starts from the same place.
  std::fseek(file, 0, SEEK_SET);
  return whole;
}

bool IsIffFile(FILE* file) {
  unsigned char b[12];
  // The four size bytes between the two tags are not looked at. The buffer is compared only once
  // ReadHead has filled it.
  return ReadHead(file, b, sizeof b) && std::memcmp(b, "FORM", 4) == 0 && std::memcmp(b + 8, "ILBM", 4) == 0;
}

bool IsBmpFile(FILE* file) {
  unsigned char b[2];
  return ReadHead(file, b, sizeof b) && b[0] == 'B' && b[1] == 'M';
}

bool IsPcxFile(FILE* file) {
  unsigned char b[2];
  // Version 1 is not accepted.
  if (!ReadHead(file, b, sizeof b) || b[0] != 10) return false;
  return b[1] == 0 || b[1] == 2 || b[1] == 3 || b[1] == 4 || b[1] == 5;
}

bool IsTiffFile(FILE* file) {
  unsigned char b[4];
  return ReadHead(file, b, sizeof b) && b[0] == 'I' && b[1] == 'I' && b[2] == '*' && b[3] == 0;
}

bool IsTgaFile(FILE* file) {
  unsigned char b[17];
  // Byte 16, the pixel depth, is the last one needed, so 17 bytes suffice here, while ReadTgaData
  // reads the full 18-byte header.
  return ReadHead(file, b, sizeof b) && b[0] == 0 && b[1] == 0 && b[2] == 2 && (b[16] == 24 || b[16] == 32);
}

bool IsPpmFile(FILE* file) {
  unsigned char b[2];
  return ReadHead(file, b, sizeof b) && b[0] == 'P' && (b[1] == '6' || b[1] == '5');
}

bool IsJpegFile(FILE* file) {
  unsigned char b[1];
  // One byte decides, so any file that starts with 0xFF matches.
  return ReadHead(file, b, sizeof b) && b[0] == 0xFF;
}

int CheckPictureFile(const char* path) {
  if (!path || !path[0]) return 0;
  FILE* file = win::fopen(path, "rb");
  if (!file) return 0;
  // Each probe rewinds, so they can share one open file. The first match ends the chain, and the
  // order does not affect the yes or no result.
  bool picture = IsIffFile(file) || IsBmpFile(file) || IsPcxFile(file) || IsTiffFile(file) || IsTgaFile(file) ||
                 IsJpegFile(file);
  std::fclose(file);
  return picture ? 1 : 0;
}
