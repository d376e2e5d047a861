// Reads and edits a profile file made of the input's bytes.
//
// Input: four control bytes, then the file. The control bytes choose the
// section and key asked for (from a small set, some of which the seeds hold),
// the buffer sizes and the value written. Whatever the file holds, every read
// must stay inside its buffer and end it, and every edit must read back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/win.h"

namespace {

const char* const kSections[] = {"Paths", "paths", "s", "", " Paths ", "[x]", "Other", "a;b"};
const char* const kKeys[] = {"Images", "k", "", "TexturesPaths", "Base", "key with blanks", "IMAGES", "x=y"};

const std::string& Folder() {
  static std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/profile-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    setenv("LANTERN_CONFIG_DIR", pattern.c_str(), 1);
    // Each input's file is removed after it, so the folder is empty at exit.
    static char made[4096];
    std::snprintf(made, sizeof made, "%s", pattern.c_str());
    std::atexit([] { rmdir(made); });
    return pattern;
  }();
  return folder;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

// A read into a buffer of exactly `size` bytes, so that the sanitizer sees any
// byte written past it.
std::string Read(const char* section, const char* key, win::DWORD size, const char* file) {
  std::unique_ptr<char[]> out(new char[size == 0 ? 1 : size]);
  win::DWORD n = win::GetPrivateProfileStringA(section, key, "default", out.get(), size, file);
  if (size == 0) {
    Check(n == 0);
    return {};
  }
  Check(n < size);
  if (section == nullptr || key == nullptr) {
    // A list: NUL-ended names and one more NUL.
    Check(out[n] == '\0');
    return std::string(out.get(), n);
  }
  Check(std::strlen(out.get()) == n);
  return out.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const std::string path = Folder() + "/fuzz.ini";
  const char* file = "fuzz.ini";  // a bare name: found in the profile folder
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data + 4, 1, size - 4, f);
    std::fclose(f);
  }
  const char* section = kSections[data[0] & 7];
  const char* key = kKeys[(data[0] >> 3) & 7];
  win::DWORD small = data[1];
  bool quoted = (data[0] & 0x40) != 0;

  Read(section, key, small, file);
  Read(section, key, 4096, file);
  Read(section, nullptr, small, file);
  Read(nullptr, nullptr, small, file);
  win::GetPrivateProfileIntA(section, key, 7, file);

  // Set, read back, delete the key, delete the section.
  std::string expected = std::to_string(data[2]);
  expected.append(data[3] & 1 ? "  spaced" : "");
  std::string value = quoted ? std::string(1, '"').append(expected).append("\"") : expected;
  bool written = win::WritePrivateProfileStringA(section, key, value.c_str(), file) != 0;
  bool writable = std::strpbrk(section, "]") == nullptr && std::strpbrk(key, "=") == nullptr;
  Check(written == writable);
  if (written) {
    Check(Read(section, key, 4096, file) == expected);
    Check(win::WritePrivateProfileStringA(section, key, nullptr, file) != 0);
    Check(Read(section, key, 4096, file) == "default");
    Check(win::WritePrivateProfileStringA(section, nullptr, nullptr, file) != 0);
    Check(Read(section, "k", 4096, file) == "default");
  }
  unlink(path.c_str());
  return 0;
}
