// The temporary folder and unique temporary files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/kernel.h"
#include "platform/kernel_internal.h"

namespace win {
namespace {
UINT nextNumber = 0;  // 0: choose one from the process and the time
}  // namespace

void kernel::SetNextTempNumber(unsigned number) { nextNumber = number; }

DWORD GetTempPathA(DWORD size, LPSTR out) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
  if (path.back() != '/') path.push_back('/');
  if (out == nullptr || size <= path.size()) return DWORD(path.size() + 1);
  std::memcpy(out, path.c_str(), path.size() + 1);
  return DWORD(path.size());
}

UINT GetTempFileNameA(LPCSTR folder, LPCSTR prefix, UINT unique, LPSTR out) {
  if (folder == nullptr || out == nullptr) return 0;
  std::string stem = folder;
  if (!stem.empty() && !kernel::IsSeparator(stem.back())) stem.push_back(std::strchr(folder, '\\') ? '\\' : '/');
  if (prefix != nullptr) stem.append(prefix, strnlen(prefix, 3));
  auto form = [&stem](UINT number) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", number);
    return stem + hex + ".tmp";
  };

  if (unique != 0) {
    // The platform uses the low 16 bits of a caller's number and neither
    // creates nor tests the file.
    unique &= 0xFFFF;
    std::string name = form(unique);
    if (name.size() >= size_t(MAX_PATH)) return 0;
    std::memcpy(out, name.c_str(), name.size() + 1);
    return unique;
  }

  static UINT counter = 0;
  UINT start = nextNumber != 0 ? nextNumber : UINT(::getpid()) ^ UINT(std::time(nullptr)) ^ (++counter * 7919u);
  nextNumber = 0;
  for (UINT i = 0; i < 0x10000; i++) {
    UINT number = (start + i) & 0xFFFF;
    if (number == 0) continue;
    std::string name = form(number);
    if (name.size() >= size_t(MAX_PATH)) return 0;
    // Exclusive creation: an existing file or link of that name (in any
    // spelling, since HostPath finds it without regard to case) is never
    // opened; the next number is tried instead.
    int fd = ::open(HostPath(name.c_str()).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return 0;
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    std::memcpy(out, name.c_str(), name.size() + 1);
    return number;
  }
  return 0;
}

}  // namespace win
