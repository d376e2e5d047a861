// KERNEL: global memory, the general-purpose heap, private profile strings,
// file search, file names in the platform's syntax, the temporary folder, and
// the C library's pseudo-random generator.
#pragma once

#include <cstdio>
#include <cstdlib>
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
// ~/.config/corvo (created on the first write there).
//
// Reading: the result is the number of characters copied (at most size - 1)
// without the terminator; a value loses its surrounding blanks and one pair
// of surrounding quotes ("..." or '...'); a missing value gives the default
// (null: "") without its trailing blanks. A null key lists the section's
// keys, a null section every section, as NUL-ended names and one more NUL
// (cut to size - 2 when they do not fit). Lines starting with ";" and lines
// without "=" hold no value. A NUL byte in the file ends a value there.
// Writing: a null value deletes the key, a null key the section (every one of
// that name); a new key goes after the last line of its section, a new
// section at the end; new lines take the line end the file already uses ("\n"
// for a new file); the file keeps its permissions, and one reached through a
// link is rewritten where the link points. A line break in any of the three,
// "]" in the section, or "=" in the key or a key starting with "[" or ";" is
// refused (FALSE), since it would change other lines.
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
// "*.*" every name; "name.*" also finds "name", "*." the names without an
// extension; names match without regard to case. Files and folders alike are
// reported, "." and ".." first (as for a real folder), then the others sorted
// without regard to case, as the platform's file system lists them. The
// folder part of the pattern goes through HostPath.
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);  // INVALID_HANDLE_VALUE: no match, no readable folder
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE search);
DWORD GetFileAttributesA(LPCSTR name);  // INVALID_FILE_ATTRIBUTES when there is no such entry

// --- File names ---------------------------------------------------------------
// The program's names use the platform's syntax: "\" and "/" both separate
// folders; a drive prefix "X:" maps to the folder named by LANTERN_DRIVE_X
// when set, else to the file-system root; a name that does not exist as
// spelled is looked up component by component without regard to case.
// A drive prefix without a separator ("C:name") counts from that drive's
// folder too: this host keeps no current folder per drive. A name beginning
// with a separator counts from the file-system root; other names from the
// current folder (the result then stays relative).
std::string HostPath(LPCSTR name);  // the host path a program name stands for

// The C library's ::fopen and ::remove stay visible beside these, so the
// program calls them as win::fopen and win::remove.
FILE* fopen(LPCSTR name, LPCSTR mode);  // fails on a folder (errno EISDIR), as the platform's does
int remove(LPCSTR name);                // 0 on success; fails on a folder

// The temporary folder, TMPDIR or else /tmp, always with a trailing "/" (a
// name appended to it is then a valid name both here and on the host). The
// result is the length written without the terminator; when `size` is too
// small nothing is written and the size needed (terminator included) is
// returned; 0 on failure.
DWORD GetTempPathA(DWORD size, LPSTR out);
// With `unique` 0: creates a new, empty file with a unique name
// "<folder>/<prefix><hex>.tmp" (at most 3 characters of the prefix; "\" in
// place of "/" when the folder is written with "\"), exclusively (never an
// existing file or link) and readable by its owner only, writes its name to
// `out` (MAX_PATH characters) and returns the number, 0 on failure. With a
// number of the caller's, only the name is formed, as the platform does.
UINT GetTempFileNameA(LPCSTR folder, LPCSTR prefix, UINT unique, LPSTR out);

// --- Pseudo-random numbers ------------------------------------------------------
// The C library's generator of the platform: never seeded, the same sequence
// in every run (41, 18467, 6334, 26500, ...); 0 to RAND_MAX. The drawing code
// calls it once per pixel, so it is inline. The host C library's RAND_MAX
// differs; in the program's sources the name means the platform's value.
#undef RAND_MAX
#define RAND_MAX 0x7FFF
namespace detail {
inline uint32_t randState = 1;
}
inline int rand() {
  detail::randState = detail::randState * 214013u + 2531011u;
  return int((detail::randState >> 16) & 0x7FFF);
}
inline void srand(unsigned seed) { detail::randState = seed; }

}  // namespace win
