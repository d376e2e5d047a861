// Runs the built `lantern` program on the headless host for end-to-end
// tests: a script of user actions, the event log it writes, its exit code and
// the snapshots of its window.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lantern_test {

struct LanternRun {
  std::vector<std::string> arguments;  // after the program's name
  std::string script;                  // the text of LANTERN_SCRIPT; empty: no script
  int displayBits = 24;                // LANTERN_DISPLAY_BPP
  std::string screen;                  // LANTERN_SCREEN, e.g. "800x600"; empty: the default
  std::string folder;                  // working folder; empty: a fresh scratch folder
  std::vector<std::pair<std::string, std::string>> environment;  // further variables
};

struct LogLine {
  unsigned long time;  // virtual milliseconds
  std::string text;    // the rest of the line
};

struct LanternResult {
  int exitCode = -1;  // -1 when the program did not end normally
  std::vector<LogLine> log;
  std::string folder;  // where it ran (snapshot paths in the script are relative to it)

  // The lines whose text starts with `prefix`, in order.
  std::vector<LogLine> Lines(const std::string& prefix) const;
  bool Has(const std::string& text) const;  // a line whose text is exactly `text`
  // The whole log as text, for failure messages.
  std::string Text() const;
};

// The path of the built program.
std::string LanternProgram();

// Runs the program to its end (at most 60 seconds of real time).
LanternResult RunLantern(const LanternRun& run);

// An RGB picture read from a PNG snapshot: width x height pixels, 3 bytes each.
struct Snapshot {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  bool ok = false;
  uint32_t At(int x, int y) const;  // 0xRRGGBB
};
Snapshot ReadSnapshot(const std::string& path);

}  // namespace lantern_test
