// filedlgs: the file dialogs. Stand-ins until the dialogs are written.
#include "lantern/src/filedlgs.h"

int SaveFileList(win::HWND) { return 0; }
int AddFilesDialog(win::HWND) { return 0; }
int OpenPictureDialog(win::HWND) { return 0; }
void RememberDirectory(const char*, const char*) {}
