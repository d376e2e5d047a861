// support: the location-tagged error box, and byte order for the readers of
// big-endian files.
#include "support/support.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/user.h"

using namespace win;

namespace {

constexpr size_t kPathChars = 127;
constexpr int kCaptionChars = 29;
constexpr size_t kMessageChars = 99;

// Where the failure being reported happened: written whole by each
// SetErrorLocation.
struct ErrorLocation {
  char path[kPathChars + 1];
  int32_t line;
};
ErrorLocation errorLocation = {"", 0};

}  // namespace

void SetErrorLocation(const char* path, int line) {
  // Clearing all 128 bytes first leaves a terminator after a path of 127 characters or more, where
  // strncpy writes none, and turns a null path into an empty one.
  std::memset(errorLocation.path, 0, sizeof errorLocation.path);
  if (path) std::strncpy(errorLocation.path, path, kPathChars);
  errorLocation.line = line;
}

int ReportError(const char* format, ...) {
  HWND owner = GetFocus();
  char caption[kCaptionChars + 1] = "";
  // Covers both no focus window and a failed class name lookup, so the box has a caption either
  // way.
  if (!owner || GetClassNameA(owner, caption, sizeof caption) <= 0) std::strcpy(caption, "Corvo");

  char message[kMessageChars + 1] = "";
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format ? format : "", args);
  va_end(args);

  // The 32 extra bytes hold punctuation, line number and terminator: at worst 127 + 2 + 11 + 3 +
  // 99 + 1 = 243 of 258.
  char text[kPathChars + kMessageChars + 32];
  std::snprintf(text, sizeof text, "%s (%d): %s", errorLocation.path, errorLocation.line, message);
  MessageBoxA(owner, text, caption, MB_OK | MB_ICONINFORMATION);
  return 0;
}

uint16_t Swap16(uint16_t value) { return uint16_t((value << 8) | (value >> 8)); }

uint32_t Swap32(uint32_t value) {
  // For 0x12345678 the low half 0x5678 becomes 0x7856 and moves up, the high half becomes 0x3412,
  // giving 0x78563412.
  return (uint32_t(Swap16(uint16_t(value))) << 16) | Swap16(uint16_t(value >> 16));
}
