// lantern: the main window and the start-up that follows the command line.
#include "lantern/src/lantern.h"

void UpdateMenus(win::HWND window) {
  if (!window) return;
}

int StartProgram() { return 0; }
