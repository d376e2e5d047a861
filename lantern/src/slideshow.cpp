// slideshow: the timed show of the file list. One step loads the picture of
// currentEntry, moves currentEntry one entry on in the show's direction,
// fits the window and asks for the drawing; timer 1, set after each drawing,
// makes the next step.
#include "lantern/src/slideshow.h"

#include "lantern/src/cmdline.h"
#include "lantern/src/display.h"
#include "lantern/src/drawpict.h"
#include "lantern/src/filelist.h"
#include "lantern/src/lantern.h"
#include "resio/loadimg.h"
#include "resio/pictops.h"

using namespace win;

int showRunning = 0;
FileEntry* currentEntry = nullptr;
int32_t passCount = 0;
int32_t stepDirection = +1;

// The list's first and last entries, or null when it is empty. The header's
// first and last words are the end markers' links (see corvokit.h).
static FileEntry* FirstEntry() {
  CvNode* node = fileList.head;
  return node->successor != nullptr ? reinterpret_cast<FileEntry*>(node) : nullptr;
}
static FileEntry* LastEntry() {
  CvNode* node = fileList.tailPred;
  return node->predecessor != nullptr ? reinterpret_cast<FileEntry*>(node) : nullptr;
}

// The entry after (direction > 0) or before the given one; null past either end.
static FileEntry* NextEntry(FileEntry* entry, int32_t direction) {
  CvNode* node = direction > 0 ? entry->node.successor : entry->node.predecessor;
  if (node == nullptr) return nullptr;
  if (direction > 0 ? node->successor == nullptr : node->predecessor == nullptr) return nullptr;
  return reinterpret_cast<FileEntry*>(node);
}

int LoadCurrentEntry(HWND window) {
  if (currentEntry == nullptr) return 0;
  HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  FreePicture(currentPicture);
  currentPicture = LoadPicture(currentEntry->name);
  if (currentPicture != nullptr) {
    SetWindowTextA(window, currentEntry->name);
    SetCursor(previous);
    return 1;
  }
  SetCursor(previous);
  MessageBoxA(window, "Cannot load file", "Lantern", MB_OK | MB_ICONERROR);
  return 0;
}

int StepShow(HWND window) {
  if (currentEntry != nullptr) {
    // A file that fails to load does not stop the show: its step is taken
    // like any other, and the window keeps the previous picture.
    LoadCurrentEntry(window);
    if (showRunning) {
      currentEntry = NextEntry(currentEntry, stepDirection);
      if (currentEntry == nullptr) {
        passCount++;
        if (repeatCount == -1 || passCount < repeatCount) {
          currentEntry = stepDirection > 0 ? FirstEntry() : LastEntry();
        } else {
          showRunning = 0;
          UpdateMenus(window);
        }
      }
    }
  }
  CheckWindowFit(window);
  PostMessageA(window, WM_DRAWPICTURE, 0, 0);
  return 1;
}
