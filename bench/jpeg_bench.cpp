// Load speed and peak memory of the JPEG route: a 4000 x 3000 baseline JPEG
// (quality 90) loaded through LoadPicture (conversion to a temporary PPM
// file, the PPM reader, the removal of the file), side by side with the
// library's own program decoding the same file: djpeg -outfile /dev/null.
//
// The goal: the load takes at most 1.25 times djpeg's time, and its peak
// memory is at most the picture's own storage plus the library's working
// memory plus 10 %. BM_PeakMemory reports the figures as counters (MB).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "corvokit/corvokit.h"
#include "lantern/src/jpegconv.h"
#include "resio/loadimg.h"
#include "resio/loadppm.h"
#include "resio/pictops.h"
#include "tests/fixtures/jpegwriter.h"

extern char** environ;

namespace {

const int kWidth = 4000, kHeight = 3000;

// A picture with the statistics of a photograph rather than of a test
// pattern: smooth shading, edges and fine grain.
std::vector<uint8_t> PhotoLike(int width, int height) {
  std::vector<uint8_t> s(size_t(width) * size_t(height) * 3);
  uint32_t seed = 12345;
  size_t i = 0;
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      seed = seed * 1103515245u + 12345u;
      int grain = int((seed >> 16) & 15) - 8;
      int shade = (x * 200 / width + y * 55 / height);
      bool inside = ((x / 300) + (y / 250)) % 3 == 0;
      int r = (inside ? 220 - shade / 2 : shade) + grain;
      int g = (inside ? 90 + shade / 3 : 255 - shade) + grain;
      int b = ((x ^ y) >> 5 & 1 ? 60 : 160) + shade / 4 + grain;
      s[i++] = uint8_t(r < 0 ? 0 : r > 255 ? 255 : r);
      s[i++] = uint8_t(g < 0 ? 0 : g > 255 ? 255 : g);
      s[i++] = uint8_t(b < 0 ? 0 : b > 255 ? 255 : b);
    }
  }
  return s;
}

struct Setup {
  std::string root, picture, tiny;
};

// A folder of its own for the bench: no corvo.ini (so no Base folder) and
// the temporary files in a folder of the bench, under TMPDIR (or /tmp).
const Setup& Files() {
  static Setup setup;
  if (!setup.root.empty()) return setup;
  const char* base = std::getenv("TMPDIR");
  std::string root = std::string(base && *base ? base : "/tmp") + "/jpeg-bench-XXXXXX";
  if (mkdtemp(root.data()) == nullptr) std::abort();
  std::filesystem::create_directories(root + "/config");
  std::filesystem::create_directories(root + "/tmp");
  setenv("LANTERN_HOST", "headless", 1);
  setenv("LANTERN_CONFIG_DIR", (root + "/config").c_str(), 1);
  setenv("TMPDIR", (root + "/tmp").c_str(), 1);
  setup.root = root;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(setup.root, ec);
  });

  fixtures::JpegFile file;
  file.width = kWidth;
  file.height = kHeight;
  file.quality = 90;
  file.samples = PhotoLike(kWidth, kHeight);
  std::string bytes = fixtures::WriteJpeg(file);
  file.samples.clear();
  file.samples.shrink_to_fit();
  setup.picture = root + "/picture.jpg";
  FILE* f = std::fopen(setup.picture.c_str(), "wb");
  if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);

  fixtures::JpegFile small;
  setup.tiny = root + "/tiny.jpg";
  std::string tiny = fixtures::WriteJpeg(small);
  f = std::fopen(setup.tiny.c_str(), "wb");
  if (f == nullptr || std::fwrite(tiny.data(), 1, tiny.size(), f) != tiny.size()) std::abort();
  std::fclose(f);
  return setup;
}

void BM_LoadPicture(benchmark::State& state) {
  const Setup& s = Files();
  for (auto _ : state) {
    Picture* p = LoadPicture(s.picture.c_str());
    if (p == nullptr) {
      state.SkipWithError("the picture does not load");
      return;
    }
    benchmark::DoNotOptimize(p->rgbBuffer);
    FreePicture(p);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 3);
}
BENCHMARK(BM_LoadPicture)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The two halves of the route on their own: the conversion to a PPM file in
// the temporary folder, and the PPM reader on that file.
void BM_ConvertOnly(benchmark::State& state) {
  const Setup& s = Files();
  std::string input = s.picture, output = s.root + "/tmp/convert.ppm";
  char program[] = "Corvo";
  char* argv[] = {program, input.data(), output.data(), nullptr};
  for (auto _ : state) {
    if (ConvertJpeg(3, argv) != 0) {
      state.SkipWithError("the conversion fails");
      return;
    }
    std::remove(output.c_str());
  }
}
BENCHMARK(BM_ConvertOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_ReadPpmOnly(benchmark::State& state) {
  const Setup& s = Files();
  std::string input = s.picture, output = s.root + "/tmp/read.ppm";
  char program[] = "Corvo";
  char* argv[] = {program, input.data(), output.data(), nullptr};
  if (ConvertJpeg(3, argv) != 0) {
    state.SkipWithError("the conversion fails");
    return;
  }
  for (auto _ : state) {
    FILE* f = std::fopen(output.c_str(), "rb");
    Picture* p = static_cast<Picture*>(CvAlloc("jpeg_bench", __LINE__, sizeof(Picture), 1));
    int ok = ReadPpm(f, p);
    std::fclose(f);
    if (!ok) {
      state.SkipWithError("the PPM file does not read");
      CvFree("jpeg_bench", __LINE__, p, sizeof(Picture));
      return;
    }
    FreePicture(p);
  }
  std::remove(output.c_str());
}
BENCHMARK(BM_ReadPpmOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Runs djpeg on the file; its peak resident memory in kB, or -1.
long RunDjpeg(const std::string& path) {
  const char* argv[] = {"djpeg", "-outfile", "/dev/null", path.c_str(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

void BM_Djpeg(benchmark::State& state) {
  const Setup& s = Files();
  for (auto _ : state) {
    if (RunDjpeg(s.picture) < 0) {
      state.SkipWithError("djpeg failed (is libjpeg-turbo-progs installed?)");
      return;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 3);
}
BENCHMARK(BM_Djpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The peak resident memory (kB) of a child process that loads the picture
// once (or does nothing), from the kernel's account of the child.
long ChildPeak(const std::string& path, bool load) {
  pid_t pid = fork();
  if (pid == 0) {
    if (load) {
      Picture* p = LoadPicture(path.c_str());
      if (p == nullptr) _exit(1);
      FreePicture(p);
    }
    _exit(0);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

void BM_PeakMemory(benchmark::State& state) {
  const Setup& s = Files();
  long loaded = 0, idle = 0, djpegBig = 0, djpegTiny = 0;
  for (auto _ : state) {
    idle = ChildPeak(s.picture, false);
    loaded = ChildPeak(s.picture, true);
    djpegBig = RunDjpeg(s.picture);
    djpegTiny = RunDjpeg(s.tiny);
  }
  if (idle < 0 || loaded < 0 || djpegBig < 0 || djpegTiny < 0) {
    state.SkipWithError("a measuring process failed");
    return;
  }
  double picture = double(kWidth) * kHeight * 4 / 1e6;
  double library = double(djpegBig - djpegTiny) * 1024 / 1e6;
  double load = double(loaded - idle) * 1024 / 1e6;
  state.counters["load_MB"] = load;
  state.counters["picture_MB"] = picture;
  state.counters["library_MB"] = library;
  state.counters["budget_MB"] = (picture + library) * 1.1;
}
BENCHMARK(BM_PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
