// slideshow: the timed show of the file list.
#pragma once

#include <cstdint>

struct FileEntry;

extern int showRunning;            // a show is on
extern FileEntry* currentEntry;    // the entry the show loads next, or null
extern int32_t passCount;          // passes finished in the running show
extern int32_t stepDirection;      // +1 forward, -1 backward

#include "platform/win.h"

// The slide show's steps (written with the show; declared here so that the
// main window's commands can call them).
// Loads the picture of currentEntry into currentPicture; 1 on success.
int LoadCurrentEntry(win::HWND window);
// One step of the show: load, advance, fit the window, post WM_DRAWPICTURE.
// Returns 1.
int StepShow(win::HWND window);
