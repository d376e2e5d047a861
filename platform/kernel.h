// KERNEL: global memory, the general-purpose heap, private profile strings,
// file search, file names in the platform's syntax, the temporary folder, and
// the C library's pseudo-random generator.
#pragma once

#include <cstdio>
#include <string>

#include "platform/wintypes.h"

namespace win {

// --- Global memory ---------------------------------------------------------
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);  // null when there is no memory
void* GlobalLock(HGLOBAL mem);                  // the block's address; counts the lock
BOOL GlobalUnlock(HGLOBAL mem);                 // TRUE while still locked, FALSE when the count reaches 0
HGLOBAL GlobalFree(HGLOBAL mem);                // null on success, the handle on failure
HGLOBAL GlobalHandle(const void* address);      // the handle of a block from its locked address
SIZE_T GlobalSize(HGLOBAL mem);

// --- The general-purpose heap -----------------------------------------------
constexpr DWORD HEAP_ZERO_MEMORY = 0x00000008;
HANDLE GetProcessHeap();
void* HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);  // null when there is no memory
BOOL HeapFree(HANDLE heap, DWORD flags, void* block);

// --- Private profile strings (INI files) -------------------------------------
// Section and key names match without regard to case; everything else in the
// file is kept as it was. Every write is atomic: a new file is written and
// renamed over the old one. A file named without a folder lives in the
// profile folder: LANTERN_CONFIG_DIR, else $XDG_CONFIG_HOME/corvo, else
// ~/.config/corvo.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD size,
                               LPCSTR file);
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file);
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// --- File search --------------------------------------------------------------
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr int MAX_PATH = 260;

struct FILETIME {
  DWORD dwLowDateTime, dwHighDateTime;
};
struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime, ftLastAccessTime, ftLastWriteTime;
  DWORD nFileSizeHigh, nFileSizeLow;
  DWORD dwReserved0, dwReserved1;
  char cFileName[MAX_PATH];
  char cAlternateFileName[14];
};

// Wildcards as the platform matches them: "*" any run, "?" one character,
// "*.*" every name; names match without regard to case. Files and folders
// alike are reported, "." and ".." included (as for a real folder).
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);  // INVALID_HANDLE_VALUE when nothing matches
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE search);
DWORD GetFileAttributesA(LPCSTR name);  // INVALID_FILE_ATTRIBUTES when there is no such entry

// --- File names ---------------------------------------------------------------
// The program's names use the platform's syntax: "\" and "/" both separate
// folders; a drive prefix "X:" maps to the folder named by LANTERN_DRIVE_X
// when set, else to the file-system root; a name that does not exist as
// spelled is looked up component by component without regard to case.
std::string HostPath(LPCSTR name);  // the host path a program name stands for

FILE* fopen(LPCSTR name, LPCSTR mode);  // fails on a folder, as the platform's does
int remove(LPCSTR name);

// The temporary folder (with a trailing "\"), as GetTempPathA gives it; the
// result is the length written, 0 on failure.
DWORD GetTempPathA(DWORD size, LPSTR out);
// Creates a new, empty file with a unique name "<folder>\<prefix><hex>.tmp",
// exclusively (never an existing file or link) and readable by its owner only,
// and writes its name to `out` (MAX_PATH characters). Returns the unique
// number, 0 on failure.
UINT GetTempFileNameA(LPCSTR folder, LPCSTR prefix, UINT unique, LPSTR out);

// --- Pseudo-random numbers ------------------------------------------------------
// The C library's generator of the platform: never seeded, the same sequence
// in every run; 0 to RAND_MAX.
constexpr int RAND_MAX = 0x7FFF;
int rand();
void srand(unsigned seed);

}  // namespace win
