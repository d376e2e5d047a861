// File search with the platform's wildcard rules.
//
// A search reads the whole folder at FindFirstFileA and reports from that
// snapshot: "." and ".." first, then every other entry in the order of the
// platform's file system, which lists names sorted without regard to case.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/kernel.h"
#include "platform/kernel_internal.h"

namespace win {
namespace kernel {

namespace {
// Answers a search from a list built up front. FindFirstFileA splits the pattern, reads and sorts
// the names, filters them with WildcardMatch and lets Describe fill a record for each; the address
// of the resulting Search becomes the handle. Searches holds the open ones, so FindNextFileA and
// FindClose check a handle against it before following the pointer. The matching rests on Glob,
// which remembers only the latest star and where its text began.
bool Glob(std::string_view p, std::string_view n) {
  size_t pi = 0, ni = 0;
  size_t star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (pi < p.size() && (p[pi] == '?' || FoldCase(p[pi]) == FoldCase(n[ni]))) {
      pi++;
      ni++;
    } else if (star != std::string_view::npos) {
      // On a mismatch the latest star takes one more character and matching resumes after it. With
      // "*ab" on "aab" the b fails against the second a, so the retry starts at index 1 and
      // succeeds.
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') pi++;
  return pi == p.size();
}
}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (Glob(pattern, name)) return true;
  // "name.*" also finds "name": the extension may be missing altogether.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*") {
    // This is also how "*.*" finds names without a dot: it is tried again as "*".
    return Glob(pattern.substr(0, pattern.size() - 2), name);
  }
  // "*." finds the names without an extension.
  if (pattern.size() >= 2 && pattern.back() == '.' && pattern != "..") {
    return name.find('.') == std::string_view::npos && Glob(pattern.substr(0, pattern.size() - 1), name);
  }
  return false;
}

}  // namespace kernel

namespace {

struct Search {
  std::vector<WIN32_FIND_DATAA> found;
  size_t next = 0;
};

std::unordered_set<Search*>& Searches() {
  static std::unordered_set<Search*> searches;
  return searches;
}

FILETIME ToFileTime(const struct timespec& t) {
  // 100-nanosecond steps since 1601-01-01.
  constexpr int64_t kEpochDifference = 11644473600LL;
  FILETIME ft{0, 0};
  // An earlier time would make the sum below negative and wrap to a huge unsigned value, so it is
  // reported as zero.
  if (t.tv_sec < -kEpochDifference) return ft;
  uint64_t ticks = uint64_t(t.tv_sec + kEpochDifference) * 10000000ULL + uint64_t(t.tv_nsec / 100);
  ft.dwLowDateTime = DWORD(ticks & 0xFFFFFFFFu);
  ft.dwHighDateTime = DWORD(ticks >> 32);
  return ft;
}

bool Describe(const std::string& folder, const std::string& name, WIN32_FIND_DATAA* data) {
  // The name must fit with its NUL. A longer one is left out of the results rather than cut.
  if (name.size() >= sizeof data->cFileName) return false;
  std::memset(data, 0, sizeof *data);
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path += name;
  struct stat st;
  // stat follows a link to its target; lstat steps in for a link whose target is gone and
  // describes the link itself.
  if (::stat(path.c_str(), &st) == 0 || ::lstat(path.c_str(), &st) == 0) {
    data->dwFileAttributes = kernel::AttributesOf(st);
    if (!S_ISDIR(st.st_mode)) {
      uint64_t size = uint64_t(st.st_size);
      data->nFileSizeHigh = DWORD(size >> 32);
      data->nFileSizeLow = DWORD(size & 0xFFFFFFFFu);
    }
    data->ftCreationTime = ToFileTime(st.st_ctim);
    data->ftLastAccessTime = ToFileTime(st.st_atim);
    data->ftLastWriteTime = ToFileTime(st.st_mtim);
  } else {
    // An entry that can no longer be examined, for example because it was deleted after the folder
    // was read, is still listed, with size and times zero.
    data->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
  }
  std::memcpy(data->cFileName, name.c_str(), name.size() + 1);
  return true;
}

bool ComesBefore(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; i++) {
    unsigned char x = static_cast<unsigned char>(kernel::FoldCase(a[i]));
    unsigned char y = static_cast<unsigned char>(kernel::FoldCase(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Names that differ only in case are ordered by their bytes, so the result does not depend on
  // the order readdir gave.
  return a < b;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data) {
  if (pattern == nullptr || data == nullptr) return INVALID_HANDLE_VALUE;
  std::string_view whole(pattern);
  size_t cut = whole.find_last_of("\\/");
  // A drive letter without a slash also ends the folder part: "C:*.txt" splits into "C:" and
  // "*.txt".
  if (cut == std::string_view::npos && whole.size() >= 2 && whole[1] == ':') cut = 1;
  std::string folderName(cut == std::string_view::npos ? std::string_view() : whole.substr(0, cut + 1));
  std::string_view namePattern = cut == std::string_view::npos ? whole : whole.substr(cut + 1);
  if (namePattern.empty()) return INVALID_HANDLE_VALUE;

  std::string folder = folderName.empty() ? std::string(".") : HostPath(folderName.c_str());
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return INVALID_HANDLE_VALUE;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    std::string name(entry->d_name);
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end(), ComesBefore);
  // Added after the sort to hold the first two places. They still have to match the pattern, so
  // "*.txt" does not report them.
  names.insert(names.begin(), {".", ".."});

  auto* search = new Search;
  for (const std::string& name : names) {
    if (!kernel::WildcardMatch(namePattern, name)) continue;
    WIN32_FIND_DATAA found;
    if (Describe(folder, name, &found)) search->found.push_back(found);
  }
  // No match gives no handle, so found[0] below exists and an open search has at least one record.
  if (search->found.empty()) {
    delete search;
    return INVALID_HANDLE_VALUE;
  }
  *data = search->found[0];
  search->next = 1;
  Searches().insert(search);
  return reinterpret_cast<HANDLE>(search);
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data) {
  auto* search = reinterpret_cast<Search*>(handle);
  if (data == nullptr || Searches().count(search) == 0) return FALSE;
  if (search->next >= search->found.size()) return FALSE;
  *data = search->found[search->next++];
  return TRUE;
}

BOOL FindClose(HANDLE handle) {
  auto* search = reinterpret_cast<Search*>(handle);
  // Removing the entry first makes a second close of the same handle return FALSE instead of
  // deleting twice.
  if (Searches().erase(search) == 0) return FALSE;
  delete search;
  return TRUE;
}

}  // namespace win
