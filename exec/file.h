// file: opens a file that may lie in another folder than its name says.
// The name is tried as it is first; then its bare file name is sought in each
// folder of a ";"-separated folder list and, depth first, in every subfolder
// of each listed folder.
#pragma once

#include <cstdio>

// The search record that the caller provides and the search fills.
struct PathSearch {
  char searchPath[256];  // while searching: the folder searched; after success: the path opened
  char bareName[256];    // the bare file name sought
  char openMode[12];     // the open mode, copied from the caller
  FILE* openedFile;      // the opened file, or null
};

// Opens `fileName` with `mode`, itself or along `folderList`. Returns the open
// stream (also left in record->openedFile, with its path in
// record->searchPath), or null. The caller closes the stream.
FILE* OpenOnPathList(const char* folderList, const char* fileName, const char* mode, PathSearch* record);
