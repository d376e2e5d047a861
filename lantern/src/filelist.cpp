// filelist: the file list and list files.
#include "lantern/src/filelist.h"

#include <cstring>

#include "lantern/src/lantern.h"
#include "lantern/src/slideshow.h"
#include "resio/probes.h"

using namespace win;

CvList fileList;
// Empty from the start, so that the list is sound before ProgramMain runs.
[[maybe_unused]] static const bool fileListReady = (CvNewList(&fileList), true);

static const char kCaption[] = "Lantern";

// A list-file line holds up to this many characters; a longer one goes on as
// the next line.
static constexpr size_t kLineMax = 259;

static void ShowError(HWND owner, const char* text) { MessageBoxA(owner, text, kCaption, MB_OK | MB_ICONERROR); }

// A picture name or a list file name: pictures become entries, everything else
// is read as a list file.
static int AddNamedFile(HWND owner, const char* name) {
  if (CheckPictureFile(name)) return AddFileEntry(owner, name);
  return ReadListFile(owner, name);
}

int AddPath(HWND owner, const char* path) {
  if (!path) return 0;
  if (!std::strpbrk(path, "*?")) return AddNamedFile(owner, path);

  // The folder part of the pattern ends at its last separator, whichever the
  // user typed ("\", "/", or the ":" of a drive), so that every found name
  // keeps its folder.
  size_t prefixLength = 0;
  for (size_t i = 0; path[i]; i++) {
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') prefixLength = i + 1;
  }

  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path, &found);
  if (search == INVALID_HANDLE_VALUE) return 0;

  int result = 0;
  char fullName[MAX_PATH];
  do {
    // Folders ("." and ".." among them) are neither pictures nor list files.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    size_t nameLength = std::strlen(found.cFileName);
    // A full name that an entry could not hold is passed over (see AddFileEntry).
    if (prefixLength + nameLength > FILE_ENTRY_NAME_MAX) continue;
    std::memcpy(fullName, path, prefixLength);
    std::memcpy(fullName + prefixLength, found.cFileName, nameLength + 1);
    result = AddNamedFile(owner, fullName);
    if (result == 0) break;  // the first failure ends the pattern
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return result;
}

int AddFileEntry(HWND owner, const char* name) {
  // An entry holds at most 255 characters. A longer name is not cut, since the
  // cut name would name another file: it is passed over, and the operation goes
  // on with the next name.
  if (std::strlen(name) > FILE_ENTRY_NAME_MAX) return 1;
  FileEntry* entry = static_cast<FileEntry*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(FileEntry)));
  if (!entry) {
    ShowError(nullptr, "Out of memory");
    return 0;
  }
  std::memcpy(entry->name, name, std::strlen(name) + 1);
  CvAddTail(&fileList, &entry->node);
  UpdateMenus(owner);
  return 1;
}

namespace {

// Reads a list file character by character as a text stream: a carriage
// return before a line feed is part of the line end. Up to two characters can
// be put back.
struct LineReader {
  FILE* file;
  int back[2];
  int backCount;
};

int RawChar(LineReader* reader) {
  if (reader->backCount > 0) return reader->back[--reader->backCount];
  return std::getc(reader->file);
}

void PutBack(LineReader* reader, int c) { reader->back[reader->backCount++] = c; }

int NextChar(LineReader* reader) {
  int c = RawChar(reader);
  if (c == '\r') {
    int after = RawChar(reader);
    if (after == '\n') return '\n';
    PutBack(reader, after);
  }
  return c;
}

// The next line, without its line end, into `line` (kLineMax + 1 characters);
// false at the end of the file. A line of kLineMax characters ends there and
// the rest goes on as the next line, unless the line end follows at once.
bool ReadLine(LineReader* reader, char* line) {
  size_t length = 0;
  for (;;) {
    int c = NextChar(reader);
    if (c == EOF) {
      if (length == 0) return false;
      break;
    }
    if (c == '\n') break;
    line[length++] = char(c);
    if (length == kLineMax) {
      int after = NextChar(reader);
      if (after != '\n') PutBack(reader, after);
      break;
    }
  }
  line[length] = '\0';
  return true;
}

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

int ReadListFile(HWND owner, const char* path) {
  FILE* file = path ? win::fopen(path, "r") : nullptr;
  if (!file) {
    ShowError(owner, "Cannot open script file");
    return 0;
  }
  LineReader reader{file, {0, 0}, 0};
  char line[kLineMax + 1];
  while (ReadLine(&reader, line)) {
    // A NUL byte ends the name; trailing white space goes, leading stays.
    size_t length = std::strlen(line);
    while (length > 0 && IsWhiteSpace(line[length - 1])) line[--length] = '\0';
    if (!AddFileEntry(owner, line)) {
      std::fclose(file);
      return 0;
    }
  }
  std::fclose(file);
  return 1;
}

void DeleteFileEntry(int position) {
  if (position < 0) return;
  CvNode* node = fileList.head;
  for (int i = 0; node->successor && i < position; i++) node = node->successor;
  if (!node->successor) return;  // the end marker: no entry at that position
  CvRemove(node);
  HeapFree(GetProcessHeap(), 0, node);
}

int ClearFileList(HWND owner) {
  if (!CvIsListEmpty(&fileList)) {
    int answer = MessageBoxA(owner, "Are you sure you want to clear all\nfiles from the file list", kCaption,
                             MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES) return 0;
  }
  while (CvNode* node = CvRemHead(&fileList)) HeapFree(GetProcessHeap(), 0, node);
  currentEntry = nullptr;
  return 1;
}
