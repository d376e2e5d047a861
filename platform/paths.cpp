// File names in the platform's syntax, mapped onto the host's file system.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel.h"
#include "platform/kernel_internal.h"

namespace win {
namespace kernel {

char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

DWORD AttributesOf(const struct stat& st) {
  DWORD attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if ((st.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

bool MakeFolders(const std::string& hostPath) {
  if (hostPath.empty()) return false;
  struct stat st;
  if (::stat(hostPath.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t cut = hostPath.find_last_of('/');
  if (cut != std::string::npos && cut > 0) {
    if (!MakeFolders(hostPath.substr(0, cut))) return false;
  }
  if (::mkdir(hostPath.c_str(), 0700) == 0 || errno == EEXIST) {
    return ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  return false;
}

}  // namespace kernel

namespace {

using kernel::EqualNoCase;
using kernel::IsSeparator;

bool Exists(const std::string& hostPath) {
  struct stat st;
  return ::lstat(hostPath.c_str(), &st) == 0;
}

void Append(std::string* path, std::string_view component) {
  if (!path->empty() && path->back() != '/') path->push_back('/');
  path->append(component);
}

// The entry of `folder` whose name equals `name` without regard to case; of
// several, the first in byte order, so the choice is the same every time.
bool FindNoCase(const std::string& folder, std::string_view name, std::string* found) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return false;
  bool any = false;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view candidate(entry->d_name);
    if (!EqualNoCase(candidate, name)) continue;
    if (!any || candidate < *found) *found = std::string(candidate);
    any = true;
  }
  ::closedir(dir);
  return any;
}

}  // namespace

namespace kernel {
std::string InFolder(const std::string& folder, std::string_view name) {
  std::string path = folder;
  Append(&path, name);
  std::string found;
  if (!Exists(path) && FindNoCase(folder, name, &found)) {
    path = folder;
    Append(&path, found);
  }
  return path;
}
}  // namespace kernel

std::string HostPath(LPCSTR name) {
  if (name == nullptr) return {};
  std::string_view rest(name);
  std::string base;  // empty: relative to the current folder
  if (rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') {
    std::string variable = "LANTERN_DRIVE_";
    variable.push_back(char(std::toupper(static_cast<unsigned char>(rest[0]))));
    const char* folder = std::getenv(variable.c_str());
    base = (folder != nullptr && *folder != '\0') ? folder : "/";
    rest.remove_prefix(2);
  } else if (!rest.empty() && IsSeparator(rest.front())) {
    base = "/";
  }

  std::vector<std::string_view> components;
  size_t start = 0;
  for (size_t i = 0; i <= rest.size(); i++) {
    if (i == rest.size() || IsSeparator(rest[i])) {
      if (i > start) components.push_back(rest.substr(start, i - start));
      start = i + 1;
    }
  }
  bool trailingSeparator = !components.empty() && IsSeparator(rest.back());

  std::string spelled = base;
  for (std::string_view c : components) Append(&spelled, c);
  if (trailingSeparator) spelled.push_back('/');
  if (components.empty() || Exists(spelled)) return spelled;

  // Walk the name component by component; once a component is found in no
  // spelling, the rest cannot exist either and stays as spelled.
  std::string path = base;
  bool looking = true;
  for (std::string_view c : components) {
    std::string candidate = path;
    Append(&candidate, c);
    if (looking && c != "." && c != ".." && !Exists(candidate)) {
      std::string found;
      if (FindNoCase(path, c, &found)) {
        candidate = path;
        Append(&candidate, found);
      } else {
        looking = false;
      }
    }
    path = std::move(candidate);
  }
  if (trailingSeparator) path.push_back('/');
  return path;
}

FILE* fopen(LPCSTR name, LPCSTR mode) {
  if (name == nullptr || mode == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  // Text and binary mode are the same on this host; the platform's "t" has no
  // meaning here.
  std::string hostMode;
  for (const char* m = mode; *m != '\0'; m++) {
    if (*m != 't') hostMode.push_back(*m);
  }
  std::string path = HostPath(name);
  FILE* file = ::fopen(path.c_str(), hostMode.c_str());
  if (file == nullptr) return nullptr;
  struct stat st;
  if (::fstat(::fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
    ::fclose(file);
    errno = EISDIR;
    return nullptr;
  }
  return file;
}

int remove(LPCSTR name) {
  if (name == nullptr) {
    errno = EINVAL;
    return -1;
  }
  // unlink, not the C library's remove: a folder is not removed.
  return ::unlink(HostPath(name).c_str());
}

DWORD GetFileAttributesA(LPCSTR name) {
  if (name == nullptr || *name == '\0') return INVALID_FILE_ATTRIBUTES;
  std::string path = HostPath(name);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
  return kernel::AttributesOf(st);
}

}  // namespace win
