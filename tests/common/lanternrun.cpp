/*
 * Starts the program under test in a child process with a prepared environment, waits for it under
 * a time limit and turns what it leaves behind into data for assertions. RunLantern settles the
 * folder, writes the script there and hands the log and script paths over as environment
 * variables; once the child has ended, ParseLog splits the log into the lines that Lines, Has and
 * Text query. Snapshots are a separate step: a test passes a picture's path to ReadSnapshot after
 * the run and asks At for single pixels.
 */
#include "tests/common/lanternrun.h"

#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "tests/common/testenv.h"

extern char** environ;

namespace lantern_test {

std::vector<LogLine> LanternResult::Lines(const std::string& prefix) const {
  std::vector<LogLine> out;
  for (const LogLine& l : log)
    if (l.text.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
  return out;
}

bool LanternResult::Has(const std::string& text) const {
  for (const LogLine& l : log)
    if (l.text == text) return true;
  return false;
}

std::string LanternResult::Text() const {
  std::ostringstream out;
  for (const LogLine& l : log) out << l.time << " " << l.text << "\n";
  out << "(exit code " << exitCode << ")\n";
  return out.str();
}

std::string LanternProgram() { return std::string(LANTERN_BINARY_DIR) + "/lantern/lantern"; }

namespace {

std::vector<LogLine> ParseLog(const std::string& text) {
  std::vector<LogLine> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    size_t blank = line.find(' ');
    // A line without a blank has no time field and is dropped; "120 open a b" gives time 120 and
    // text "open a b".
    if (blank == std::string::npos) continue;
    LogLine l;
    l.time = std::strtoul(line.substr(0, blank).c_str(), nullptr, 10);
    l.text = line.substr(blank + 1);
    out.push_back(l);
  }
  return out;
}

}  // namespace

LanternResult RunLantern(const LanternRun& run) {
  LanternResult result;
  result.folder = run.folder.empty() ? MakeScratchDir("run") : run.folder;
  std::string logPath = result.folder + "/lantern.log";
  std::string scriptPath = result.folder + "/lantern.script";
  // In a reused folder the log of an earlier run would otherwise be read as this run's if the
  // program wrote none.
  unlink(logPath.c_str());
  if (!run.script.empty()) WriteFile(scriptPath, run.script);

  std::vector<std::pair<std::string, std::string>> vars = {
      {"LANTERN_HOST", "headless"},
      {"LANTERN_LOG", logPath},
      {"LANTERN_DISPLAY_BPP", std::to_string(run.displayBits)},
  };
  // Set even without a script, so that a value inherited from the calling environment is replaced
  // by an empty one.
  vars.push_back({"LANTERN_SCRIPT", run.script.empty() ? "" : scriptPath});
  if (!run.screen.empty()) vars.push_back({"LANTERN_SCREEN", run.screen});
  for (const auto& v : run.environment) vars.push_back(v);

  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const auto& v : vars)
      if (entry.compare(0, v.first.size() + 1, v.first + "=") == 0) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& v : vars) env.push_back(v.first + "=" + v.second);

  std::string program = LanternProgram();
  std::vector<char*> argv;
  argv.push_back(program.data());
  std::vector<std::string> args = run.arguments;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  // These pointers, like those in argv, point into the strings themselves, so neither the strings
  // nor their vectors may change before execve.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(result.folder.c_str()) != 0) _exit(126);
    execve(program.c_str(), argv.data(), envp.data());
    // Reached only when execve fails; _exit ends the child without running the test program's exit
    // handlers or flushing its copied output buffers.
    _exit(127);
  }
  if (pid < 0) return result;
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Collects the killed child. Its status is then normally a signal, not an exit, so exitCode
      // stays -1.
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.log = ParseLog(ReadFile(logPath));
  return result;
}

uint32_t Snapshot::At(int x, int y) const {
  // No pixel can equal this value, since a colour fills only the low 24 bits.
  if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
  const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
  return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

Snapshot ReadSnapshot(const std::string& path) {
  Snapshot s;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return s;
  image.format = PNG_FORMAT_RGB;
  s.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, s.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return s;
  }
  // Set only after a complete decode, so a failed read keeps size 0 x 0 and At answers 0xFFFFFFFF
  // everywhere.
  s.width = int(image.width);
  s.height = int(image.height);
  s.ok = true;
  return s;
}

}  // namespace lantern_test
