// Time from starting a viewer on a 1920 x 1080 JPEG until the whole picture
// is on the screen, under an X server of the benchmark's own (Xvfb): Lantern
// on its Qt host beside feh and nsxiv, each measured the same way. The
// screen is read back (QScreen::grabWindow) over and over from the start;
// the time is that of the first read that holds the picture's first and last
// rows (a cyan block at its top left, a magenta block at its bottom right).
// The goal: Lantern no slower than the faster of the other two.
//
// BM_IdleLantern: the processor time (user and system, /proc/PID/stat) that
// a Lantern window takes in 10 seconds once its show has stopped. The goal:
// none.
#ifdef LANTERN_HAVE_QT
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/jpegwriter.h"

extern char** environ;

namespace {

const int kWidth = 1920, kHeight = 1080, kBlock = 64;

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string v = *e;
    if (v.rfind("LANTERN_HOST=", 0) != 0 && v.rfind("DISPLAY=", 0) != 0 && v.rfind("QT_QPA_PLATFORM=", 0) != 0)
      env.push_back(v);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> a, e;
  for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  for (const auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
  e.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, a[0], &actions, nullptr, a.data(), e.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

bool OnPath(const std::string& name) {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin";
  std::stringstream parts(path);
  std::string dir;
  while (std::getline(parts, dir, ':'))
    if (access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

struct World {
  pid_t xvfb = -1;
  std::string display;
  std::string picture;
  QGuiApplication* app = nullptr;
  bool ok = false;
};

World& W() {
  static World w;
  static bool made = false;
  if (made) return w;
  made = true;
  int fds[2];
  if (access("/usr/bin/Xvfb", X_OK) != 0 || pipe(fds) != 0) return w;
  w.xvfb = Spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "2560x1600x24", "-nolisten",
                  "tcp", "-noreset"},
                 {});
  close(fds[1]);
  char buffer[16] = {};
  ssize_t n = w.xvfb > 0 ? read(fds[0], buffer, sizeof buffer - 1) : -1;
  close(fds[0]);
  if (n <= 0) return w;
  char name[24];
  std::snprintf(name, sizeof name, ":%d", std::atoi(buffer));
  w.display = name;
  setenv("DISPLAY", name, 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  static int argc = 1;
  static char program[] = "qtshow_bench";
  static char* argv[] = {program, nullptr};
  w.app = new QGuiApplication(argc, argv);

  // A photograph-like picture with a cyan block at the top left and a
  // magenta one at the bottom right.
  fixtures::JpegFile jpeg;
  jpeg.width = kWidth;
  jpeg.height = kHeight;
  jpeg.quality = 90;
  jpeg.samples.resize(size_t(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = &jpeg.samples[(size_t(y) * kWidth + size_t(x)) * 3];
      bool topLeft = x < kBlock && y < kBlock, bottomRight = x >= kWidth - kBlock && y >= kHeight - kBlock;
      p[0] = topLeft ? 0 : bottomRight ? 255 : uint8_t(60 + (x * 131 / kWidth) + ((x * y) >> 9) % 17);
      p[1] = topLeft ? 255 : bottomRight ? 0 : uint8_t(40 + (y * 150 / kHeight));
      p[2] = topLeft ? 255 : bottomRight ? 255 : uint8_t(80 + ((x + y) * 90 / (kWidth + kHeight)));
    }
  w.picture = "/tmp/qtshow_bench_" + std::to_string(getpid()) + ".jpg";
  std::ofstream(w.picture, std::ios::binary) << fixtures::WriteJpeg(jpeg);
  w.ok = true;
  return w;
}

bool Near(QRgb c, int r, int g, int b) {
  return std::abs(qRed(c) - r) < 48 && std::abs(qGreen(c) - g) < 48 && std::abs(qBlue(c) - b) < 48;
}

// Whether the whole picture (at actual size) is on the screen now.
bool PictureShown() {
  QScreen* screen = QGuiApplication::primaryScreen();
  QImage shot = screen->grabWindow(0, 0, 0, kWidth + 200, kHeight + 200).toImage();
  for (int y = kHeight - kBlock; y < shot.height(); y += 4)
    for (int x = kWidth - kBlock; x < shot.width(); x += 4) {
      if (!Near(shot.pixel(x, y), 255, 0, 255)) continue;
      // A magenta pixel near the top left of the bottom-right block: the
      // picture starts kWidth - kBlock to the left, kHeight - kBlock above
      // (give or take the scan's step, so the last rows are checked a few
      // pixels up).
      int ox = x - (kWidth - kBlock), oy = y - (kHeight - kBlock);
      if (ox < 0 || oy < 0) continue;
      if (Near(shot.pixel(ox + kBlock / 2, oy + kBlock / 2), 0, 255, 255) &&
          Near(shot.pixel(ox + kWidth - kBlock / 2, oy + kHeight - kBlock / 2), 255, 0, 255) &&
          Near(shot.pixel(ox + kWidth - 12, oy + kHeight - 12), 255, 0, 255))
        return true;
    }
  return false;
}

std::vector<std::string> Command(int viewer) {
  const World& w = W();
  switch (viewer) {
    case 0: return {std::string(LANTERN_PROGRAM), w.picture};
    case 1: return {"feh", w.picture};
    default: return {"nsxiv", "-z", "100", "-g", "2000x1200+0+0", w.picture};
  }
}

void BM_TimeToPicture(benchmark::State& state) {
  World& w = W();
  int viewer = int(state.range(0));
  const char* names[] = {"lantern", "feh", "nsxiv"};
  state.SetLabel(names[viewer]);
  if (!w.ok) return state.SkipWithError("no Xvfb");
  if (viewer > 0 && !OnPath(names[viewer])) return state.SkipWithError("not installed");
  int grabs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = Spawn(Command(viewer), {"DISPLAY=" + w.display});
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
      shown = PictureShown();
      ++grabs;
    }
    auto end = std::chrono::steady_clock::now();
    Stop(pid);
    if (!shown) return state.SkipWithError("the picture never appeared");
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  state.counters["grabs"] = benchmark::Counter(grabs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TimeToPicture)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::atol(f.c_str());
    if (i == 15) stime = std::atol(f.c_str());
  }
  return utime + stime;
}

void BM_IdleLantern(benchmark::State& state) {
  World& w = W();
  if (!w.ok) return state.SkipWithError("no Xvfb");
  for (auto _ : state) {
    // One picture, one pass, one second: the show stops after it.
    pid_t pid = Spawn({std::string(LANTERN_PROGRAM), "-d1", w.picture}, {"DISPLAY=" + w.display});
    auto start = std::chrono::steady_clock::now();
    while (!PictureShown() && std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    long before = CpuTicks(pid);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    long after = CpuTicks(pid);
    Stop(pid);
    state.counters["cpu_ms_in_10s"] = double(after - before) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    state.SetIterationTime(10);
  }
}
BENCHMARK(BM_IdleLantern)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  World& w = W();
  if (!w.picture.empty()) std::remove(w.picture.c_str());
  if (w.xvfb > 0) Stop(w.xvfb);
  return 0;
}
#else
#include <cstdio>
int main() {
  std::puts("qtshow_bench: built without the Qt host");
  return 0;
}
#endif
