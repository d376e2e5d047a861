// filedlgs: the commands that go through the platform's file dialogs, and
// the folders they remember in lantern.ini.
#pragma once

#include "platform/win.h"

// The filter last used in File > Open or List > Add (1-based), for the next
// of those dialogs; 1 at start, never saved.
extern win::DWORD filterIndex;

// List > Save...: 1 when the list was written.
int SaveFileList(win::HWND owner);
// List > Add...: 1 when every chosen file was added.
int AddFilesDialog(win::HWND owner);
// File > Open...: 1 when a picture was loaded.
int OpenPictureDialog(win::HWND owner);
// Writes the folder of a dialog result under [Paths] `key` of lantern.ini:
// for a multiple selection (the folder, then the names, each ended by a NUL)
// its first text, else the text before the chosen file's last folder
// separator (or its drive's colon). At most 255 characters are kept.
void RememberDirectory(const char* key, const char* result, bool multipleSelection);
