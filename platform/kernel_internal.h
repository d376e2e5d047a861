// Inside KERNEL only: helpers that its files share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace win::kernel {

// The largest block the heap and global memory hand out; a request above it
// is no real one (and some allocators abort on such sizes instead of failing).
constexpr size_t kMaxBlock = size_t(1) << 39;

// ASCII letters compared without regard to case, as the platform compares
// names of files, profile sections and keys.
char FoldCase(char c);
bool EqualNoCase(std::string_view a, std::string_view b);

// True for "\" and "/", the folder separators of the program's names.
inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The profile folder: LANTERN_CONFIG_DIR, else $XDG_CONFIG_HOME/corvo, else
// ~/.config/corvo.
std::string ProfileFolder();
// The host path of a profile file: a name without a folder lies in the
// profile folder, any other name goes through HostPath.
std::string ProfilePath(const char* name);
// `folder` (a host path) followed by the entry `name`, found without regard
// to case when it does not exist as spelled.
std::string InFolder(const std::string& folder, std::string_view name);
// Creates a folder and the folders above it (owner only); true when it exists
// afterwards.
bool MakeFolders(const std::string& hostPath);

// The number GetTempFileNameA tries first on its next call (tests set it to
// know which names it will try).
void SetNextTempNumber(unsigned number);

// Whether `name` matches the wildcard pattern: "*" any run, "?" exactly one
// character, letters without regard to case; a trailing ".*" also matches the
// end of a name without an extension, so "*.*" matches every name.
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace win::kernel

#include <sys/stat.h>

#include "platform/wintypes.h"

namespace win::kernel {

// The attributes the platform would give an entry of this kind.
DWORD AttributesOf(const struct stat& st);

}  // namespace win::kernel
