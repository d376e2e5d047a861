// Private profile strings: INI files read and edited line by line.
//
// A file is kept as its lines, each with its own line end, so an edit touches
// only the lines it changes and every other byte of the file stays as it was.
// Every write goes to a new file beside the old one, which is then renamed
// over it: a write that fails leaves the old file whole.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/faults.h"
#include "platform/kernel.h"
#include "platform/kernel_internal.h"

namespace win {
namespace kernel {

std::string ProfileFolder() {
  const char* dir = std::getenv("LANTERN_CONFIG_DIR");
  if (dir != nullptr && *dir != '\0') return dir;
  // A relative XDG_CONFIG_HOME is not valid and is ignored.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/corvo";
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    const passwd* pw = ::getpwuid(::getuid());
    home = pw != nullptr ? pw->pw_dir : nullptr;
  }
  if (home == nullptr || *home == '\0') return {};
  return std::string(home) + "/.config/corvo";
}

namespace {
bool HasFolder(const char* name) { return std::strpbrk(name, "\\/:") != nullptr; }
}  // namespace

std::string ProfilePath(const char* name) {
  if (name == nullptr || *name == '\0') return {};
  if (HasFolder(name)) return HostPath(name);
  std::string folder = ProfileFolder();
  if (folder.empty()) return {};
  return InFolder(folder, name);
}

}  // namespace kernel

namespace {

using kernel::EqualNoCase;

constexpr std::string_view kBlanks = " \t\r\n\v\f";

std::string_view Trim(std::string_view s) {
  size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

// One line of the file with its line end ("\n", "\r\n" or none at the end).
struct Line {
  explicit Line(std::string text) : raw(std::move(text)) {}
  std::string raw;
  enum Kind { Other, Section, Entry } kind = Other;
  std::string name;   // section or key name, trimmed
  std::string value;  // an entry's value, trimmed
};

struct Profile {
  std::vector<Line> lines;
  std::string lineEnd = "\n";  // the line end the file uses, for new lines
};

void Classify(Line* line) {
  line->kind = Line::Other;
  std::string_view text = Trim(line->raw);
  if (text.empty() || text.front() == ';') return;
  if (text.front() == '[') {
    // A header without its "]" names no section.
    size_t close = text.rfind(']');
    if (close == std::string_view::npos) return;
    line->kind = Line::Section;
    line->name = std::string(Trim(text.substr(1, close - 1)));
    return;
  }
  size_t equals = text.find('=');
  // A line without "=" holds no value; it is kept and never matched.
  if (equals == std::string_view::npos) return;
  line->kind = Line::Entry;
  line->name = std::string(Trim(text.substr(0, equals)));
  line->value = std::string(Trim(text.substr(equals + 1)));
}

void AddLine(Profile* profile, std::string raw) {
  Line line(std::move(raw));
  Classify(&line);
  profile->lines.push_back(std::move(line));
}

Profile Parse(const std::string& bytes) {
  Profile profile;
  size_t firstEnd = bytes.find('\n');
  if (firstEnd != std::string::npos && firstEnd > 0 && bytes[firstEnd - 1] == '\r') profile.lineEnd = "\r\n";
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    size_t next = end == std::string::npos ? bytes.size() : end + 1;
    AddLine(&profile, bytes.substr(start, next - start));
    start = next;
  }
  return profile;
}

// Reads the whole file; false when it exists but cannot be read. A missing
// file reads as empty.
bool ReadAll(const std::string& path, std::string* bytes, bool* exists, mode_t* mode) {
  bytes->clear();
  *exists = false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  *exists = true;
  *mode = st.st_mode & 07777;
  char chunk[65536];
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    bytes->append(chunk, size_t(got));
  }
  ::close(fd);
  return true;
}

bool Load(const char* file, Profile* profile) {
  std::string path = kernel::ProfilePath(file);
  if (path.empty()) return false;
  std::string bytes;
  bool exists;
  mode_t mode;
  if (!ReadAll(path, &bytes, &exists, &mode)) return false;
  *profile = Parse(bytes);
  return true;
}

// Index of the first header of `section`, or lines.size().
size_t FindSection(const Profile& profile, std::string_view section) {
  for (size_t i = 0; i < profile.lines.size(); i++) {
    const Line& line = profile.lines[i];
    if (line.kind == Line::Section && EqualNoCase(line.name, section)) return i;
  }
  return profile.lines.size();
}

// The end of the section whose header is at `header`: the next header.
size_t SectionEnd(const Profile& profile, size_t header) {
  size_t i = header + 1;
  while (i < profile.lines.size() && profile.lines[i].kind != Line::Section) i++;
  return i;
}

size_t FindEntry(const Profile& profile, size_t header, std::string_view key) {
  size_t end = SectionEnd(profile, header);
  for (size_t i = header + 1; i < end; i++) {
    const Line& line = profile.lines[i];
    if (line.kind == Line::Entry && EqualNoCase(line.name, key)) return i;
  }
  return profile.lines.size();
}

// Copies `text` as far as it fits with its terminator; the number copied.
DWORD CopyOut(std::string_view text, LPSTR out, DWORD size) {
  size_t n = std::min<size_t>(text.size(), size - 1);
  if (n > 0) std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return DWORD(n);
}

// A list of names, each ended by a NUL, the whole ended by one more. A list
// that does not fit is cut so that it still ends in two NULs, and the result
// is then size - 2, as on the platform.
DWORD CopyList(const std::vector<std::string_view>& names, LPSTR out, DWORD size) {
  if (size < 2) {
    out[0] = '\0';
    return 0;
  }
  size_t used = 0;
  for (std::string_view name : names) {
    // A NUL inside a name would end it early; the name is taken up to there.
    name = name.substr(0, name.find('\0'));
    if (used + name.size() + 1 > size - 1) {
      // `used` may already reach size - 1 when the names before fitted exactly.
      size_t room = used < size - 2 ? size - 2 - used : 0;
      if (room > 0) std::memcpy(out + used, name.data(), room);
      out[size - 2] = '\0';
      out[size - 1] = '\0';
      return size - 2;
    }
    std::memcpy(out + used, name.data(), name.size());
    used += name.size();
    out[used++] = '\0';
  }
  out[used] = '\0';
  return DWORD(used);
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Writes `bytes` to a new file in the folder of `path` and renames it over
// `path`. On any failure the new file is removed and `path` is untouched.
bool ReplaceFile(std::string path, const std::string& bytes, mode_t mode) {
  // A profile reached through a link is rewritten where the link points.
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      path = real;
      std::free(real);
    }
  }
  size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = (folder == "/" ? "" : folder) + "/." + base + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  bool ok = !faults::ShouldFail(faults::Kind::ProfileWrite);
  size_t done = 0;
  while (ok && done < bytes.size()) {
    ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      ok = false;
      break;
    }
    done += size_t(wrote);
  }
  ok = ok && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(name.data(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(name.data());
    return false;
  }
  int dirfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd >= 0) {
    ::fsync(dirfd);
    ::close(dirfd);
  }
  return true;
}

mode_t NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string Join(const Profile& profile) {
  std::string bytes;
  for (const Line& line : profile.lines) bytes += line.raw;
  return bytes;
}

// Makes sure the line before `at` ends, so a line can follow it.
void EndLineBefore(Profile* profile, size_t at) {
  if (at == 0) return;
  Line& before = profile->lines[at - 1];
  if (before.raw.empty() || before.raw.back() != '\n') before.raw += profile->lineEnd;
}

// Applies one edit; false when nothing changed.
bool Edit(Profile* profile, std::string_view section, const char* key, const char* value) {
  std::vector<Line>& lines = profile->lines;
  if (key == nullptr) {
    // Every section of that name goes, with all its lines.
    bool changed = false;
    for (size_t header = FindSection(*profile, section); header < lines.size();
         header = FindSection(*profile, section)) {
      lines.erase(lines.begin() + long(header), lines.begin() + long(SectionEnd(*profile, header)));
      changed = true;
    }
    return changed;
  }
  std::string_view name = Trim(key);
  if (value == nullptr) {
    bool changed = false;
    for (size_t i = 0; i < lines.size(); i++) {
      if (lines[i].kind != Line::Section || !EqualNoCase(lines[i].name, section)) continue;
      for (size_t entry = FindEntry(*profile, i, name); entry < lines.size(); entry = FindEntry(*profile, i, name)) {
        lines.erase(lines.begin() + long(entry));
        changed = true;
      }
    }
    return changed;
  }

  size_t header = FindSection(*profile, section);
  if (header < lines.size()) {
    size_t entry = FindEntry(*profile, header, name);
    if (entry < lines.size()) {
      Line& line = lines[entry];
      std::string end = line.raw.size() >= 2 && line.raw.compare(line.raw.size() - 2, 2, "\r\n") == 0 ? "\r\n"
                        : (!line.raw.empty() && line.raw.back() == '\n')                             ? "\n"
                                                                                                     : "";
      line.raw = line.name + "=" + value + end;
      Classify(&line);
      return true;
    }
    // A new key goes after the section's last non-blank line.
    size_t at = SectionEnd(*profile, header);
    while (at > header + 1 && Trim(lines[at - 1].raw).empty()) at--;
    EndLineBefore(profile, at);
    Line added(std::string(name) + "=" + value + profile->lineEnd);
    Classify(&added);
    lines.insert(lines.begin() + long(at), std::move(added));
    return true;
  }
  // A new section goes at the end, after a blank line.
  EndLineBefore(profile, lines.size());
  if (!lines.empty() && !Trim(lines.back().raw).empty()) AddLine(profile, profile->lineEnd);
  std::string headerLine(1, '[');
  headerLine.append(section).append("]").append(profile->lineEnd);
  AddLine(profile, std::move(headerLine));
  AddLine(profile, std::string(name) + "=" + value + profile->lineEnd);
  return true;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD size,
                               LPCSTR file) {
  if (out == nullptr || size == 0) return 0;
  Profile profile;
  if (!Load(file, &profile)) profile = Profile{};

  if (section == nullptr) {
    std::vector<std::string_view> names;
    for (const Line& line : profile.lines) {
      if (line.kind != Line::Section) continue;
      bool seen = false;
      for (std::string_view n : names) seen = seen || EqualNoCase(n, line.name);
      if (!seen) names.push_back(line.name);
    }
    return CopyList(names, out, size);
  }

  std::string_view sectionName = Trim(section);
  size_t header = FindSection(profile, sectionName);
  if (header < profile.lines.size()) {
    if (key == nullptr) {
      std::vector<std::string_view> names;
      for (size_t i = header + 1; i < SectionEnd(profile, header); i++) {
        if (profile.lines[i].kind == Line::Entry) names.push_back(profile.lines[i].name);
      }
      if (!names.empty()) return CopyList(names, out, size);
    } else {
      size_t entry = FindEntry(profile, header, Trim(key));
      if (entry < profile.lines.size()) {
        std::string_view value = Unquote(profile.lines[entry].value);
        // A NUL byte in the file ends the value there.
        return CopyOut(value.substr(0, value.find('\0')), out, size);
      }
    }
  }
  // The default loses its trailing blanks, as on the platform.
  std::string_view fallback = defaultValue != nullptr ? std::string_view(defaultValue) : std::string_view();
  fallback = fallback.substr(0, fallback.find_last_not_of(" \t") + 1);
  return CopyOut(fallback, out, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file) {
  if (section == nullptr || key == nullptr) return UINT(defaultValue);
  char text[64];
  if (GetPrivateProfileStringA(section, key, "", text, sizeof text, file) == 0) return UINT(defaultValue);
  // Leading blanks, a sign, then decimal digits or "0x" and hexadecimal
  // digits, as far as they go; anything else reads as 0. The value wraps
  // to 32 bits.
  const char* p = text;
  while (*p == ' ' || *p == '\t') p++;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint32_t base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  uint32_t result = 0;
  for (;; p++) {
    uint32_t digit;
    if (*p >= '0' && *p <= '9') {
      digit = uint32_t(*p - '0');
    } else if (base == 16 && *p >= 'a' && *p <= 'f') {
      digit = uint32_t(*p - 'a' + 10);
    } else if (base == 16 && *p >= 'A' && *p <= 'F') {
      digit = uint32_t(*p - 'A' + 10);
    } else {
      break;
    }
    result = result * base + digit;
  }
  return negative ? UINT(0u - result) : UINT(result);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (section == nullptr) {
    // Nothing is cached, so the platform's "flush" call has nothing to do.
    return (key == nullptr && value == nullptr) ? TRUE : FALSE;
  }
  std::string_view sectionName = Trim(section);
  // A line break or a closing bracket in a name, a line break or "=" in a
  // key, or a line break in a value would turn into lines of their own and
  // change the file's meaning: such writes are refused.
  if (HasLineBreak(sectionName) || sectionName.find(']') != std::string_view::npos) return FALSE;
  if (key != nullptr) {
    std::string_view keyName = Trim(key);
    if (HasLineBreak(keyName) || keyName.find('=') != std::string_view::npos) return FALSE;
    if (!keyName.empty() && (keyName.front() == '[' || keyName.front() == ';')) return FALSE;
  }
  if (value != nullptr && HasLineBreak(value)) return FALSE;

  if (file == nullptr || *file == '\0') return FALSE;
  std::string path = kernel::ProfilePath(file);
  if (path.empty()) return FALSE;
  std::string bytes;
  bool exists = false;
  mode_t mode = 0;
  if (!ReadAll(path, &bytes, &exists, &mode)) return FALSE;
  Profile profile = Parse(bytes);
  if (!Edit(&profile, sectionName, key, value)) return TRUE;  // nothing to delete
  if (!exists) {
    mode = NewFileMode();
    if (std::strpbrk(file, "\\/:") == nullptr && !kernel::MakeFolders(kernel::ProfileFolder())) return FALSE;
  }
  return ReplaceFile(path, Join(profile), mode) ? TRUE : FALSE;
}

}  // namespace win
