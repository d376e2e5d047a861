// Load speed of the BMP, PCX, Targa and PPM readers: a 4000 x 3000 picture
// of each kind, loaded through LoadPicture (the search, the probes, the
// reader) and then read pixel by pixel through its pixel reader, as the
// window sampling and picdump read it.
//
// The pictures are written once into LANTERN_BENCH_DIR (else TMPDIR) as
// lantern_bench_<kind>.<ext> and left there, so that other converters can be
// timed on the very same files.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "resio/loadimg.h"
#include "resio/pictops.h"
#include "tests/fixtures/bmpwriter.h"
#include "tests/fixtures/pcxwriter.h"
#include "tests/fixtures/ppmwriter.h"
#include "tests/fixtures/tgawriter.h"

namespace {

const int kWidth = 4000, kHeight = 3000;

// KINDS comes last so that it equals the number of real kinds; it sizes kNames and the path table
// in PicturePath. The names are looked up by enum value, so both lists must keep the same order.
enum Kind { BMP24, BMP8, RLE8, PCX8, TGA24, PPM, KINDS };
const char* const kNames[KINDS] = {"bmp24.bmp", "bmp8.bmp", "rle8.bmp", "pcx8.pcx", "tga24.tga", "ppm.ppm"};

// Smooth gradients with bands of noise: runs for the run-length formats to
// find, but not everywhere.
uint32_t Noise(uint32_t* state) {
  *state = *state * 1103515245u + 12345u;
  // The low bits of this kind of generator repeat after very few steps, so the upper half is
  // returned and callers mask what they need from it.
  return *state >> 16;
}

std::vector<uint32_t> ColourPixels() {
  std::vector<uint32_t> v(size_t(kWidth) * kHeight);
  uint32_t seed = 1;
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++) {
      // With x = 3999 red is 3999 * 255 / 4000 = 254, so each channel fits its byte. Blue changes
      // every 32 steps of x + y, which leaves short runs of equal pixels.
      uint32_t r = uint32_t(x * 255 / kWidth), g = uint32_t(y * 255 / kHeight), b = uint32_t((x + y) >> 5) & 255;
      // Every third band of 64 rows is noisy (rows 0 to 63, 192 to 255 and so on). The XOR touches
      // only the low four bits, so red cannot spill out of its byte when shifted.
      if ((y >> 6) % 3 == 0) r ^= Noise(&seed) & 15;
      v[size_t(y) * kWidth + x] = r << 16 | g << 8 | b;
    }
  return v;
}

std::vector<uint8_t> IndexPixels() {
  std::vector<uint8_t> v(size_t(kWidth) * kHeight);
  uint32_t seed = 7;
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++) {
      // In the clean rows an index holds for 16 pixels. The sum reaches 249 + 187 = 436, so the
      // mask wraps it into the 256 palette entries.
      uint32_t i = uint32_t((x >> 4) + (y >> 4)) & 255;
      if ((y >> 5) % 4 == 0) i ^= Noise(&seed) & 7;
      v[size_t(y) * kWidth + x] = uint8_t(i);
    }
  return v;
}

std::vector<uint32_t> Palette() {
  std::vector<uint32_t> p;
  // Packed as 0xRRGGBB: entry 100 has red 100, green 155 and blue 700 & 255 = 188.
  for (uint32_t i = 0; i < 256; i++) p.push_back((i << 16) | ((255 - i) << 8) | (i * 7 & 255));
  return p;
}

std::string Contents(Kind kind) {
  switch (kind) {
    case BMP24: return fixtures::MakeBmp(kWidth, kHeight, 24, ColourPixels());
    case TGA24: return fixtures::MakeTga(kWidth, kHeight, 24, 0, ColourPixels());
    case PPM: return fixtures::MakePpm(kWidth, kHeight, ColourPixels());
    case PCX8: return fixtures::WritePcx(fixtures::MakePcx(kWidth, kHeight, 8, 1, IndexPixels(), Palette()));
    default: break;
  }
  // BMP8 and RLE8 share indices and palette, so their timings differ only by how the rows are
  // stored.
  std::vector<uint8_t> indices = IndexPixels();
  fixtures::BmpFile bmp;
  bmp.width = kWidth;
  bmp.height = kHeight;
  bmp.bitCount = 8;
  bmp.palette = Palette();
  if (kind == RLE8) {
    bmp.compression = 1;
    bmp.data = fixtures::EncodeBmpRle8(kWidth, kHeight, indices);
  } else {
    bmp.data = fixtures::PackBmpRows(kWidth, kHeight, 8, std::vector<uint32_t>(indices.begin(), indices.end()));
  }
  return fixtures::WriteBmp(bmp);
}

const std::string& PicturePath(Kind kind) {
  static std::string paths[KINDS];
  std::string& path = paths[kind];
  // An empty path means not written yet. A failed write empties it again, so the next call makes a
  // new attempt.
  if (path.empty()) {
    const char* dir = std::getenv("LANTERN_BENCH_DIR");
    if (!dir || !*dir) dir = std::getenv("TMPDIR");
    path = std::string(dir && *dir ? dir : "/tmp") + "/lantern_bench_" + kNames[kind];
    std::string bytes = Contents(kind);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) path.clear();
    if (f) std::fclose(f);
  }
  return path;
}

void Run(benchmark::State& state, Kind kind) {
  // Building and writing the file happens before the timed loop, so it never counts towards the
  // load time.
  const std::string& path = PicturePath(kind);
  if (path.empty()) {
    state.SkipWithError("cannot write the picture");
    return;
  }
  for (auto _ : state) {
    Picture* picture = LoadPicture(path.c_str());
    if (picture == nullptr) {
      state.SkipWithError("cannot load the picture");
      return;
    }
    // The sum may wrap, which is well defined for unsigned; it exists only to keep the pixel reads
    // from being optimized away.
    unsigned sum = 0;
    PixelRGB out;
    for (int y = 0; y < picture->height; y++)
      for (int x = 0; x < picture->width; x++) {
        picture->readPixel(&out, picture, x, y);
        sum += out.red + out.green + out.blue;
      }
    benchmark::DoNotOptimize(sum);
    // Freed inside the loop, so the release is part of the measured time and only one picture is
    // held at once.
    FreePicture(picture);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}

void BM_Bmp24(benchmark::State& state) { Run(state, BMP24); }
void BM_Bmp8(benchmark::State& state) { Run(state, BMP8); }
void BM_BmpRle8(benchmark::State& state) { Run(state, RLE8); }
void BM_Pcx8(benchmark::State& state) { Run(state, PCX8); }
void BM_Tga24(benchmark::State& state) { Run(state, TGA24); }
void BM_Ppm(benchmark::State& state) { Run(state, PPM); }

BENCHMARK(BM_Bmp24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bmp8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpRle8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pcx8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tga24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ppm)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
