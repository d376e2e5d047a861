// Drawing speed: a 1920 x 1080 client area filled from a picture through the
// render path (ColToWnd24 on a 32-bit display, ColorToWnd on an 8-bit
// palette display) at actual size and at a quarter (from a 7680 x 4320
// picture), and through the DIB path on the 8-bit display, beside baselines
// measured in the same run: plain loops that copy the picture's pixels into
// a 32-bit framebuffer. Every figure is also given per window pixel (per_px).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "resio/loadbmp.h"
#include "resio/pictops.h"
#include "tests/fixtures/bmpwriter.h"
#include "tests/display/mainlike.h"

namespace {

using display_test::MainLikeWindow;

constexpr int CLIENT_WIDTH = 1920;
constexpr int CLIENT_HEIGHT = 1080;
constexpr double CLIENT_PIXELS = double(CLIENT_WIDTH) * CLIENT_HEIGHT;
const char BENCH_PATH[] = "display_bench";

// A direct-colour picture in a 4-byte RGB buffer, read by the shared reader.
Picture* MakeRgbPicture(int width, int height) {
  auto* picture = static_cast<Picture*>(CvAlloc(BENCH_PATH, __LINE__, sizeof(Picture), 1));
  picture->width = int16_t(width);
  picture->height = int16_t(height);
  picture->depth = 24;
  picture->aspect = 1.0;
  picture->imageType = IMAGE_TGA;
  picture->readPixel = ReadRgbBuffer;
  if (!AllocRgbBuffer(picture, BENCH_PATH, __LINE__)) std::abort();
  uint8_t* p = picture->rgbBuffer;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x, p += 4) {
      p[0] = uint8_t(x * 7 + y);
      p[1] = uint8_t(x + y * 3);
      p[2] = uint8_t(x ^ y);
      p[3] = 0;
    }
  }
  return picture;
}

// An 8-bit BMP picture (packed rows with a grey palette) read by the BMP reader.
Picture* MakeIndexedPicture(int width, int height) {
  std::vector<uint32_t> indices(size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) indices[size_t(y) * width + x] = uint32_t((x + y) & 255);
  std::string bytes = fixtures::MakeBmp(width, height, 8, indices);
  FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
  auto* picture = static_cast<Picture*>(CvAlloc(BENCH_PATH, __LINE__, sizeof(Picture), 1));
  if (file == nullptr || !ReadBmp(file, picture)) std::abort();
  std::fclose(file);
  return picture;
}

void SetPixelCounter(benchmark::State& state) {
  // Seconds per window pixel, shown with an SI prefix (n: nanoseconds).
  state.counters["per_px"] = benchmark::Counter(
      CLIENT_PIXELS, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Baseline: the picture's pixels, read through its reader, packed into a
// 32-bit framebuffer.
void BM_BaselineReaderCopy(benchmark::State& state) {
  Picture* picture = MakeRgbPicture(CLIENT_WIDTH, CLIENT_HEIGHT);
  std::vector<uint32_t> framebuffer(size_t(CLIENT_WIDTH) * CLIENT_HEIGHT);
  for (auto _ : state) {
    uint32_t* out = framebuffer.data();
    PixelRGB px;
    for (int y = 0; y < CLIENT_HEIGHT; ++y) {
      for (int x = 0; x < CLIENT_WIDTH; ++x) {
        picture->readPixel(&px, picture, x, y);
        *out++ = (uint32_t(px.red) << 16) | (uint32_t(px.green) << 8) | px.blue;
      }
    }
    benchmark::DoNotOptimize(framebuffer.data());
    benchmark::ClobberMemory();
  }
  SetPixelCounter(state);
  FreePicture(picture);
}
BENCHMARK(BM_BaselineReaderCopy)->Unit(benchmark::kMillisecond);

// Baseline: the same copy straight from the picture's RGB buffer.
void BM_BaselineBufferCopy(benchmark::State& state) {
  Picture* picture = MakeRgbPicture(CLIENT_WIDTH, CLIENT_HEIGHT);
  std::vector<uint32_t> framebuffer(size_t(CLIENT_WIDTH) * CLIENT_HEIGHT);
  for (auto _ : state) {
    const uint8_t* in = picture->rgbBuffer;
    uint32_t* out = framebuffer.data();
    for (size_t i = 0; i < framebuffer.size(); ++i, in += 4)
      out[i] = (uint32_t(in[0]) << 16) | (uint32_t(in[1]) << 8) | in[2];
    benchmark::DoNotOptimize(framebuffer.data());
    benchmark::ClobberMemory();
  }
  SetPixelCounter(state);
  FreePicture(picture);
}
BENCHMARK(BM_BaselineBufferCopy)->Unit(benchmark::kMillisecond);

// One DrawPicture of `picture` into the 1920 x 1080 client area per iteration.
void RunDrawing(benchmark::State& state, int bpp, int n, Picture* picture) {
  setenv("LANTERN_SCREEN", "3840x2160", 1);
  MainLikeWindow main;
  if (!main.Open(bpp, CLIENT_WIDTH, CLIENT_HEIGHT, false)) {
    state.SkipWithError("the window could not be made");
    main.Close();
    FreePicture(picture);
    return;
  }
  currentPicture = picture;
  sizeMode = n;
  for (auto _ : state) DrawPicture(&displayContext);
  SetPixelCounter(state);
  currentPicture = nullptr;
  main.Close();
  FreePicture(picture);
}

void BM_Render32(benchmark::State& state) { RunDrawing(state, 32, 1, MakeRgbPicture(1920, 1080)); }
void BM_Render8(benchmark::State& state) { RunDrawing(state, 8, 1, MakeRgbPicture(1920, 1080)); }
void BM_Render32Quarter(benchmark::State& state) { RunDrawing(state, 32, 4, MakeRgbPicture(7680, 4320)); }
void BM_Render8Quarter(benchmark::State& state) { RunDrawing(state, 8, 4, MakeRgbPicture(7680, 4320)); }
void BM_Dib8(benchmark::State& state) { RunDrawing(state, 8, 1, MakeIndexedPicture(1920, 1080)); }
BENCHMARK(BM_Render32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render32Quarter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render8Quarter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dib8)->Unit(benchmark::kMillisecond);

}  // namespace


void BM_Render24(benchmark::State& state) { RunDrawing(state, 24, 1, MakeRgbPicture(1920, 1080)); }
BENCHMARK(BM_Render24)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
