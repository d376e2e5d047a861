// support: byte order for the readers of big-endian files, and the error box.
#include "support/support.h"

uint16_t Swap16(uint16_t value) { return uint16_t((value << 8) | (value >> 8)); }

uint32_t Swap32(uint32_t value) {
  return (uint32_t(Swap16(uint16_t(value))) << 16) | Swap16(uint16_t(value >> 16));
}
