// support: the location-tagged error box and byte order.
#pragma once

#include <cstdint>

// Keeps the source location of a failure for the next ReportError; the path
// is cut to 127 characters.
void SetErrorLocation(const char* path, int line);

// Shows "path (line): message" in an information box with an OK button, owned
// by the window with the keyboard focus and captioned with its class name
// ("Corvo" when no window has the focus). The message is cut to 99 characters.
// Returns 0.
int ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// 0x1234 -> 0x3412.
uint16_t Swap16(uint16_t value);
// Bytes b0 b1 b2 b3 (lowest first) -> b3 b2 b1 b0.
uint32_t Swap32(uint32_t value);
