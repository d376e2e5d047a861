// filelist: the ordered list of picture file names that the slide show walks,
// and everything that fills and empties it: paths, patterns and list files.
#pragma once

#include "corvokit/corvokit.h"
#include "platform/win.h"

// One entry of the file list: a block of the general-purpose heap.
struct FileEntry {
  CvNode node;     // successor, then predecessor
  char name[256];  // the path as it was given, at most 255 characters
};

// The longest name an entry holds.
constexpr size_t FILE_ENTRY_NAME_MAX = 255;

// The file list, an object-runtime list of FileEntry records in the order they
// were added. Created empty by ProgramMain.
extern CvList fileList;

// A picture file, a pattern (with "*" or "?") or a list file. 1 on success,
// 0 on failure (the user has been told, except for a pattern without match).
int AddPath(win::HWND owner, const char* path);
// Appends one entry; 0 when out of memory ("Out of memory" shown).
int AddFileEntry(win::HWND owner, const char* name);
// Appends one entry per line of a list file; 1 at its end, 0 on failure.
int ReadListFile(win::HWND owner, const char* path);
// Unlinks and frees the entry at a 0-based position; nothing when there is none.
void DeleteFileEntry(int position);
// Empties the list after asking (when it is not empty); 1 when emptied, 0 when
// the user declined.
int ClearFileList(win::HWND owner);
