// The built program on the Qt host as a user starts it: without a display it
// says so in one line and ends with status 1; under an X server of the
// test's own (Xvfb) it shows the picture it was given in its window.
#ifdef LANTERN_HAVE_QT
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/lanternrun.h"
#include "tests/common/testenv.h"
#include "tests/fixtures/bmpwriter.h"

extern char** environ;

namespace {

// The environment of this process without the display, the host choice and
// the log, plus `extra`.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string v = *e;
    bool drop = false;
    for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "LANTERN_HOST=", "LANTERN_LOG=",
                             "LANTERN_SCRIPT="})
      drop = drop || v.rfind(name, 0) == 0;
    if (!drop) out.push_back(v);
  }
  for (const std::string& v : extra) out.push_back(v);
  return out;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            posix_spawn_file_actions_t* actions = nullptr) {
  std::vector<char*> a, e;
  for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  for (const std::string& s : env) e.push_back(const_cast<char*>(s.c_str()));
  e.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, a[0], actions, nullptr, a.data(), e.data()) != 0) return -1;
  return pid;
}

// The exit status, or -1 when the process did not end within `seconds` (it
// is killed then).
int WaitFor(pid_t pid, int seconds) {
  for (int i = 0; i < seconds * 100; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

struct Finished {
  int status;
  std::string err;
};

Finished RunLanternWith(const std::vector<std::string>& env, const std::vector<std::string>& args) {
  std::string folder = lantern_test::MakeScratchDir("qtrun");
  std::string errPath = folder + "/stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> argv = {lantern_test::LanternProgram()};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_t pid = Spawn(argv, Environment(env), &actions);
  posix_spawn_file_actions_destroy(&actions);
  if (pid < 0) return {-2, ""};
  int status = WaitFor(pid, 30);
  return {status, lantern_test::ReadFile(errPath)};
}

TEST(QtProgram, WithoutADisplaySaysSoInOneLineAndEnds) {
  // No display named at all, and one named that nobody serves.
  for (const std::vector<std::string>& env : {std::vector<std::string>{}, std::vector<std::string>{"DISPLAY=:231"}}) {
    Finished f = RunLanternWith(env, {});
    EXPECT_EQ(f.status, 1) << f.err;
    ASSERT_FALSE(f.err.empty());
    EXPECT_EQ(f.err.find('\n'), f.err.size() - 1) << f.err;  // one line
    EXPECT_NE(f.err.find("display"), std::string::npos) << f.err;
    EXPECT_NE(f.err.find("LANTERN_HOST=headless"), std::string::npos) << f.err;
  }
}

// An X server of the test's own, on a display number it chose itself.
class Xvfb {
 public:
  Xvfb() {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = Spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten",
                  "tcp", "-noreset"},
                 Environment({}));
    close(fds[1]);
    char buffer[16] = {};
    ssize_t n = pid_ > 0 ? read(fds[0], buffer, sizeof buffer - 1) : -1;
    close(fds[0]);
    if (n > 0) {
      char name[24];
      std::snprintf(name, sizeof name, ":%d", std::atoi(buffer));
      display_ = name;
    }
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      WaitFor(pid_, 5);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

struct Screen {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

// A screenshot of the whole X screen (ImageMagick's import, as PPM).
bool TakeScreenshot(const std::string& display, const std::string& path, Screen* out) {
  bool taken = false;
  for (const char* tool : {"import", "import-im6.q16"}) {
    pid_t pid = Spawn({tool, "-display", display, "-window", "root", "-depth", "8", "ppm:" + path}, Environment({}));
    if (pid > 0 && WaitFor(pid, 20) == 0) {
      taken = true;
      break;
    }
  }
  if (!taken) return false;
  std::string bytes = lantern_test::ReadFile(path);
  int w = 0, h = 0, max = 0, used = 0;
  if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used) != 3 || max != 255 || w <= 0 || h <= 0)
    return false;
  size_t start = size_t(used) + 1;
  if (bytes.size() < start + size_t(w) * size_t(h) * 3) return false;
  out->width = w;
  out->height = h;
  out->rgb.assign(bytes.begin() + long(start), bytes.begin() + long(start + size_t(w) * size_t(h) * 3));
  return true;
}

uint32_t PicturePixel(int x, int y) { return uint32_t(x * 255 / 159) << 16 | uint32_t(y * 2) << 8 | uint32_t((x ^ y) & 0xFF); }

bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 16) return false;
  return true;
}

// Where the window's client area (its snapshot) is on the screen, pixel for
// pixel; false when it is not (yet).
bool FindOnScreen(const Screen& s, const lantern_test::Snapshot& client, int* atX, int* atY) {
  for (int y = 0; y + client.height <= s.height; ++y)
    for (int x = 0; x + client.width <= s.width; ++x) {
      if (s.At(x, y) != client.At(0, 0)) continue;
      bool all = true;
      for (int py = 0; py < client.height && all; ++py)
        for (int px = 0; px < client.width && all; ++px) all = s.At(x + px, y + py) == client.At(px, py);
      if (all) {
        *atX = x;
        *atY = y;
        return true;
      }
    }
  return false;
}

// The newest snapshot of the window the program wrote when it was idle.
lantern_test::Snapshot NewestSnapshot(const std::string& folder) {
  lantern_test::Snapshot newest;
  for (int n = 1; n < 100; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/%04d.png", n);
    lantern_test::Snapshot s = lantern_test::ReadSnapshot(folder + name);
    if (!s.ok) break;
    newest = s;
  }
  return newest;
}

TEST(QtProgram, ShowsThePictureOnAnXScreen) {
  Xvfb server;
  if (server.display().empty()) GTEST_SKIP() << "Xvfb cannot be started here";
  std::string folder = lantern_test::MakeScratchDir("qtx");
  std::vector<uint32_t> pixels;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) pixels.push_back(PicturePixel(x, y));
  std::string picture = folder + "/pattern.bmp";
  ASSERT_TRUE(lantern_test::WriteFile(picture, fixtures::MakeBmp(160, 120, 24, pixels)));
  std::string log = folder + "/lantern.log";
  std::string snapshots = lantern_test::MakeScratchDir("qtxsnap");
  pid_t pid = Spawn({lantern_test::LanternProgram(), picture},
                    Environment({"DISPLAY=" + server.display(), "LANTERN_LOG=" + log, "LANTERN_DISPLAY_BPP=32",
                                 "LANTERN_SNAPSHOTS=" + snapshots}));
  ASSERT_GT(pid, 0);
  bool found = false;
  int x = 0, y = 0;
  Screen screen;
  lantern_test::Snapshot client;
  for (int attempt = 0; attempt < 100 && !found; ++attempt) {
    client = NewestSnapshot(snapshots);
    if (!TakeScreenshot(server.display(), folder + "/screen.ppm", &screen)) {
      kill(pid, SIGTERM);
      WaitFor(pid, 10);
      GTEST_SKIP() << "no screenshot tool (ImageMagick's import)";
    }
    found = client.ok && client.width >= 150 && client.height >= 110 && FindOnScreen(screen, client, &x, &y);
    if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(pid, SIGTERM);
  WaitFor(pid, 10);
  ASSERT_TRUE(found) << lantern_test::ReadFile(log);
  // The window pixel for pixel on the screen, below its menu bar, and the
  // picture's pixels in it (the drawing adds a little noise).
  EXPECT_GT(y, 0);
  int off = 0;
  for (int py = 0; py < std::min(120, client.height); ++py)
    for (int px = 0; px < std::min(160, client.width); ++px) off += Near(screen.At(x + px, y + py), PicturePixel(px, py)) ? 0 : 1;
  EXPECT_EQ(off, 0);
}

}  // namespace
#endif
