// slideshow: the timed show of the file list.
#pragma once

#include <cstdint>

struct FileEntry;

extern int showRunning;            // a show is on
extern FileEntry* currentEntry;    // the entry the show loads next, or null
extern int32_t passCount;          // passes finished in the running show
extern int32_t stepDirection;      // +1 forward, -1 backward
