// cmdline: the command line and the program settings.
#include "lantern/src/cmdline.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lantern/src/filelist.h"
#include "lantern/src/lantern.h"
#include "lantern/src/slideshow.h"
#include "platform/win.h"

using namespace win;

int32_t repeatCount = 1;
int32_t delaySeconds = 5;
int32_t sizeMode = 1;

int (*programStart)() = StartProgram;

static const char kProgramName[] = "corvo.exe";

int SplitCommandLine(char* text, const char* vector[ARGUMENT_SLOTS]) {
  vector[0] = kProgramName;
  int count = 1;
  if (!text) return count;
  char* p = text;
  for (;;) {
    while (*p == ' ') p++;
    if (!*p) break;
    // Room for 39 arguments: whatever follows the 39th is dropped, untouched.
    if (count == ARGUMENT_SLOTS) break;
    vector[count++] = p;
    while (*p && *p != ' ') p++;
    if (!*p) break;
    *p++ = '\0';
  }
  return count;
}

// The standard text-to-integer conversion: leading white space, an optional
// sign, digits up to the first non-digit, 0 without digits. A value beyond the
// 32-bit range is held at its end of the range.
static int32_t DecimalValue(const char* text) {
  long long value = std::strtoll(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return int32_t(value);
}

// Every absolute path of this platform begins with "/", so an argument that
// begins with "/" is a file argument when it holds a further "/" or names an
// existing file or folder; otherwise it is an option, as one beginning with "-".
// "/" alone is always an option.
static bool IsOption(const char* argument) {
  if (argument[0] == '-') return true;
  if (argument[0] != '/') return false;
  if (argument[1] == '\0') return true;
  if (std::strchr(argument + 1, '/')) return false;
  return GetFileAttributesA(argument) == INVALID_FILE_ATTRIBUTES;
}

static void ShowInvalidOption(const char* argument) {
  static const char kFormat[] = "Invalid option '%s'";
  size_t size = std::strlen(argument) + sizeof kFormat;
  char* text = static_cast<char*>(std::malloc(size));
  char fallback[sizeof kFormat + 256];
  if (!text) {
    text = fallback;
    size = sizeof fallback;
  }
  std::snprintf(text, size, kFormat, argument);
  MessageBoxA(nullptr, text, "Lantern", MB_OK | MB_ICONERROR);
  if (text != fallback) std::free(text);
}

int ParseArgument(const char* argument) {
  if (!argument) return 1;
  if (IsOption(argument)) {
    char letter = argument[1];
    switch (letter) {
      case 'r':
      case 'R':
        repeatCount = DecimalValue(argument + 2);
        return 1;
      case 'd':
      case 'D':
        delaySeconds = DecimalValue(argument + 2);
        return 1;
      case '1':
      case '2':
      case '3':
      case '4':
        sizeMode = letter - '0';
        return 1;
      default:
        ShowInvalidOption(argument);
        return 0;
    }
  }
  if (argument[0] == '@') argument++;
  return AddPath(nullptr, argument);
}

int ProgramMain(int count, const char* const* vector) {
  repeatCount = 1;
  delaySeconds = 5;
  sizeMode = 1;
  CvNewList(&fileList);
  for (int i = 1; i < count; i++) {
    if (!ParseArgument(vector[i])) return 0;
  }
  currentEntry = CvIsListEmpty(&fileList) ? nullptr : reinterpret_cast<FileEntry*>(fileList.head);
  passCount = 0;
  return programStart();
}
