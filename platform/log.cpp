// The event log: one line per thing a user could see, for tests and
// automation to compare.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host.h"
#include "platform/hostlog.h"

namespace win::hostlog {
namespace {

// Turns each event into one time-stamped line and sends it to a string or a file. A sink set by a
// test takes every line; otherwise the destination is picked at the first write and kept until
// Reopen clears it. Free text should pass through Quote first, since Line escapes nothing.
std::string* g_sink = nullptr;
FILE* g_file = nullptr;
bool g_opened = false;

FILE* Destination() {
  if (!g_opened) {
    // Set before the attempt, so a log that cannot be opened is reported once and later lines are
    // dropped until Reopen.
    g_opened = true;
    const char* name = std::getenv("LANTERN_LOG");
    if (name != nullptr && *name != '\0') {
      g_file = std::fopen(name, "w");
      if (g_file == nullptr) std::fprintf(stderr, "lantern: cannot write the log %s\n", name);
    } else if (std::strcmp(host::CurrentHost().Name(), "headless") == 0) {
      g_file = stderr;
    }
  }
  return g_file;
}

}  // namespace

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          // Three digits end the escape, so a digit after it stays separate: byte 1 and then "2"
          // give \0012.
          std::snprintf(buf, sizeof buf, "\\%03o", c);
          out += buf;
        } else {
          out += char(c);
        }
    }
  }
  out += '"';
  return out;
}

void Line(const std::string& line) {
  std::string text = std::to_string(host::CurrentHost().Now()) + " " + line + "\n";
  if (g_sink != nullptr) {
    *g_sink += text;
    return;
  }
  if (FILE* f = Destination()) {
    std::fputs(text.c_str(), f);
    std::fflush(f);
  }
}

void RedirectTo(std::string* sink) { g_sink = sink; }

void Reopen() {
  if (g_file != nullptr && g_file != stderr) std::fclose(g_file);
  g_file = nullptr;
  g_opened = false;
}

}  // namespace win::hostlog
