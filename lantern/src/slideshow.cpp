// slideshow: the timed show of the file list.
#include "lantern/src/slideshow.h"

int showRunning = 0;
FileEntry* currentEntry = nullptr;
int32_t passCount = 0;
int32_t stepDirection = +1;
