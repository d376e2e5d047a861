// Global memory: a large zero-filled block must cost about nothing to take
// and give back (the picture readers take one per picture for its pixels).
#include <benchmark/benchmark.h>

#include "platform/win.h"

namespace {

void BM_GlobalAllocZeroFilled(benchmark::State& state) {
  const win::SIZE_T bytes = win::SIZE_T(state.range(0)) << 20;
  for (auto _ : state) {
    win::HGLOBAL mem = win::GlobalAlloc(win::GHND, bytes);
    void* p = win::GlobalLock(mem);
    benchmark::DoNotOptimize(p);
    win::GlobalUnlock(mem);
    win::GlobalFree(mem);
  }
}
BENCHMARK(BM_GlobalAllocZeroFilled)->Arg(1)->Arg(16)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
