// file: the path-list search.
#include "exec/file.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "corvokit/corvokit.h"
#include "platform/win.h"

using namespace win;

static const char kLocation[] = "\\v3\\exec\\file";

// Names and paths are limited to 255 characters. A name that does not fit
// fails the search; a folder whose path (or whose lookup path) would not fit
// is skipped, as if it did not hold the file.
static constexpr size_t kMaxName = 255;

namespace {

enum FolderResult { kNotThere, kFound, kNoMemory };

// The folders searched so far in one search, by device and inode, so that a
// folder reached again through a symbolic link (a link loop, or a link to a
// folder that is also listed) is not searched a second time. An open-addressing
// set that starts in the record itself and moves to the heap when it fills up.
struct FolderId {
  uint64_t device;
  uint64_t inode;
  bool used;
};

struct SearchedFolders {
  static constexpr size_t kInline = 128;
  FolderId inlineSlots[kInline];
  FolderId* slots;
  size_t capacity;
  size_t count;
};

void InitSearched(SearchedFolders* set) {
  std::memset(set->inlineSlots, 0, sizeof set->inlineSlots);
  set->slots = set->inlineSlots;
  set->capacity = SearchedFolders::kInline;
  set->count = 0;
}

void FreeSearched(SearchedFolders* set) {
  if (set->slots != set->inlineSlots) std::free(set->slots);
  set->slots = set->inlineSlots;
}

size_t HashId(uint64_t device, uint64_t inode, size_t capacity) {
  uint64_t h = inode * 0x9E3779B97F4A7C15ull ^ (device + 0x632BE59BD9B4E019ull);
  h ^= h >> 29;
  return size_t(h) & (capacity - 1);
}

// Stores the id in slots of a power-of-two capacity; false when it was there.
bool InsertId(FolderId* slots, size_t capacity, uint64_t device, uint64_t inode) {
  size_t i = HashId(device, inode, capacity);
  while (slots[i].used) {
    if (slots[i].device == device && slots[i].inode == inode) return false;
    i = (i + 1) & (capacity - 1);
  }
  slots[i].device = device;
  slots[i].inode = inode;
  slots[i].used = true;
  return true;
}

// 1 when the folder is new (now recorded), 0 when it was searched already,
// -1 when there is no memory to record it.
int MarkSearched(SearchedFolders* set, uint64_t device, uint64_t inode) {
  if ((set->count + 1) * 2 > set->capacity) {
    size_t bigger = set->capacity * 2;
    FolderId* grown = static_cast<FolderId*>(std::calloc(bigger, sizeof(FolderId)));
    if (!grown) return -1;
    for (size_t i = 0; i < set->capacity; i++) {
      if (set->slots[i].used) InsertId(grown, bigger, set->slots[i].device, set->slots[i].inode);
    }
    if (set->slots != set->inlineSlots) std::free(set->slots);
    set->slots = grown;
    set->capacity = bigger;
  }
  if (!InsertId(set->slots, set->capacity, device, inode)) return 0;
  set->count++;
  return 1;
}

// Appends `a`, `b` and `c` into `out` (256 characters); false when the result
// would be longer than 255 characters.
bool JoinPath(char* out, const char* a, const char* b, const char* c) {
  size_t la = std::strlen(a), lb = std::strlen(b), lc = std::strlen(c);
  if (la + lb + lc > kMaxName) return false;
  std::memcpy(out, a, la);
  std::memcpy(out + la, b, lb);
  std::memcpy(out + la + lb, c, lc);
  out[la + lb + lc] = '\0';
  return true;
}

bool IsDotEntry(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Searches the folder in record->searchPath and, depth first, its subfolders.
FolderResult SearchFolder(PathSearch* record, SearchedFolders* searched) {
  const char* folder = record->searchPath;
  size_t folderLength = std::strlen(folder);

  WIN32_FIND_DATAA* listing =
      static_cast<WIN32_FIND_DATAA*>(CvAlloc(kLocation, __LINE__, sizeof(WIN32_FIND_DATAA), 1));
  if (!listing) return kNoMemory;

  FolderResult result = kNotThere;
  char lookup[256];
  char pattern[MAX_PATH];
  HANDLE find = INVALID_HANDLE_VALUE;

  // The folder that the listing covers identifies this folder ("" and "X:"
  // list the root of their drive).
  {
    char listed[MAX_PATH];
    std::memcpy(listed, folder, folderLength);
    listed[folderLength] = '\\';
    listed[folderLength + 1] = '\0';
    struct stat info;
    if (::stat(HostPath(listed).c_str(), &info) == 0) {
      int mark = MarkSearched(searched, uint64_t(info.st_dev), uint64_t(info.st_ino));
      if (mark == 0) goto done;
      if (mark < 0) {
        result = kNoMemory;
        goto done;
      }
    }
  }

  {
    bool afterDrive = folderLength > 0 && folder[folderLength - 1] == ':';
    if (!JoinPath(lookup, folder, afterDrive ? "" : "\\", record->bareName)) goto done;
    DWORD attributes = GetFileAttributesA(lookup);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      // A folder of the sought name means this folder does not hold the file;
      // its subfolders are not searched either.
      if (attributes & FILE_ATTRIBUTE_DIRECTORY) goto done;
      std::memcpy(record->searchPath, lookup, std::strlen(lookup) + 1);
      record->openedFile = win::fopen(lookup, record->openMode);
      result = kFound;
      goto done;
    }
  }

  // folderLength is at most 255, so "\*.*" always fits the pattern buffer.
  std::memcpy(pattern, folder, folderLength);
  std::memcpy(pattern + folderLength, "\\*.*", 5);
  find = FindFirstFileA(pattern, listing);
  if (find == INVALID_HANDLE_VALUE) goto done;
  do {
    if (!(listing->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (IsDotEntry(listing->cFileName)) continue;
    PathSearch sub = *record;
    if (!JoinPath(sub.searchPath, folder, "\\", listing->cFileName)) continue;
    FolderResult subResult = SearchFolder(&sub, searched);
    if (subResult == kFound) *record = sub;
    if (subResult != kNotThere) {
      result = subResult;
      break;
    }
  } while (FindNextFileA(find, listing));

done:
  if (find != INVALID_HANDLE_VALUE) FindClose(find);
  CvFree(kLocation, __LINE__, listing, sizeof(WIN32_FIND_DATAA));
  return result;
}

}  // namespace

FILE* OpenOnPathList(const char* folderList, const char* fileName, const char* mode, PathSearch* record) {
  record->openedFile = nullptr;
  if (!fileName || !mode) return nullptr;
  size_t nameLength = std::strlen(fileName);
  size_t modeLength = std::strlen(mode);
  if (nameLength > kMaxName || modeLength >= sizeof record->openMode) return nullptr;

  char name[256];
  for (size_t i = 0; i <= nameLength; i++) name[i] = fileName[i] == '/' ? '\\' : fileName[i];

  FILE* direct = win::fopen(name, mode);
  if (direct) {
    std::memcpy(record->searchPath, name, nameLength + 1);
    record->openedFile = direct;
    return direct;
  }

  const char* bare = std::strrchr(name, '\\');
  if (!bare) bare = std::strrchr(name, ':');
  bare = bare ? bare + 1 : name;
  std::memcpy(record->bareName, bare, std::strlen(bare) + 1);
  std::memcpy(record->openMode, mode, modeLength + 1);

  if (!folderList) return nullptr;

  SearchedFolders searchedFolders;
  SearchedFolders* searched = &searchedFolders;
  InitSearched(searched);

  FILE* result = nullptr;
  const char* entry = folderList;
  for (;;) {
    const char* separator = std::strchr(entry, ';');
    size_t length = separator ? size_t(separator - entry) : std::strlen(entry);
    // The text after the last ";" is an entry only when it is not empty; an
    // empty entry between two separators is searched.
    if (!separator && length == 0) break;
    if (length <= kMaxName) {
      std::memcpy(record->searchPath, entry, length);
      record->searchPath[length] = '\0';
      FolderResult found = SearchFolder(record, searched);
      if (found == kFound) result = record->openedFile;
      if (found != kNotThere) break;
    }
    if (!separator) break;
    entry = separator + 1;
  }

  FreeSearched(searched);
  return result;
}
