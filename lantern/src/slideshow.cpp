// slideshow: the timed show of the file list.
#include "lantern/src/slideshow.h"

int showRunning = 0;
FileEntry* currentEntry = nullptr;
int32_t passCount = 0;
int32_t stepDirection = +1;

// Stand-ins until the show's steps are written: nothing is loaded.
int LoadCurrentEntry(win::HWND) { return 0; }
int StepShow(win::HWND window) {
  win::PostMessageA(window, 1352, 0, 0);
  return 1;
}
