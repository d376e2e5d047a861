// Load speed of the IFF ILBM reader: a 4000 x 3000 picture of 24 planes and
// one of HAM8, each loaded through ReadIff and then read pixel by pixel
// through its pixel reader, as the window sampling and picdump read it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "resio/loadiff.h"
#include "resio/pictops.h"
#include "tests/fixtures/iffwriter.h"

namespace {

const int kWidth = 4000, kHeight = 3000;

// The files are written once per process into the temporary folder and
// removed at exit.
std::string paths[2];

void RemovePictures() {
  for (const std::string& path : paths)
    if (!path.empty()) std::remove(path.c_str());
}

const std::string& PicturePath(bool ham) {
  if (paths[0].empty() && paths[1].empty()) std::atexit(RemovePictures);
  std::string& path = paths[ham ? 1 : 0];
  if (path.empty()) {
    const char* dir = std::getenv("TMPDIR");
    path = std::string(dir && *dir ? dir : "/tmp") + (ham ? "/lantern_bench_ham8.iff" : "/lantern_bench_24.iff");
    iffwriter::IlbmFile file =
        ham ? iffwriter::LargeHam8Picture(kWidth, kHeight) : iffwriter::LargeTrueColorPicture(kWidth, kHeight);
    if (!iffwriter::WriteIlbmFile(path, file)) path.clear();
  }
  return path;
}

void Run(benchmark::State& state, bool ham, bool readPixels) {
  const std::string& path = PicturePath(ham);
  if (path.empty()) {
    state.SkipWithError("cannot write the picture");
    return;
  }
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "rb");
    Picture picture;
    std::memset(&picture, 0, sizeof picture);
    if (!file || !ReadIff(file, &picture)) {
      if (file) std::fclose(file);
      state.SkipWithError("cannot load the picture");
      return;
    }
    std::fclose(file);
    if (readPixels) {
      unsigned sum = 0;
      PixelRGB out;
      for (int y = 0; y < picture.height; y++)
        for (int x = 0; x < picture.width; x++) {
          picture.readPixel(&out, &picture, x, y);
          sum += out.red + out.green + out.blue;
        }
      benchmark::DoNotOptimize(sum);
    }
    FreeIff(&picture);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}

void BM_Iff24Load(benchmark::State& state) { Run(state, false, false); }
void BM_Iff24LoadAndReadPixels(benchmark::State& state) { Run(state, false, true); }
void BM_IffHam8Load(benchmark::State& state) { Run(state, true, false); }
void BM_IffHam8LoadAndReadPixels(benchmark::State& state) { Run(state, true, true); }

BENCHMARK(BM_Iff24Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Iff24LoadAndReadPixels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IffHam8Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IffHam8LoadAndReadPixels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
