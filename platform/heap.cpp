// The general-purpose heap: one process heap over the C library's allocator.
#include <cstdlib>

#include "platform/faults.h"
#include "platform/kernel.h"
#include "platform/kernel_internal.h"

namespace win {
namespace {
char processHeap;
HANDLE ProcessHeapHandle() { return reinterpret_cast<HANDLE>(&processHeap); }
}  // namespace

HANDLE GetProcessHeap() { return ProcessHeapHandle(); }

void* HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
  if (heap != ProcessHeapHandle()) return nullptr;
  if (faults::ShouldFail(faults::Kind::Heap)) return nullptr;
  if (bytes > kernel::kMaxBlock) return nullptr;
  SIZE_T real = bytes == 0 ? 1 : bytes;  // an empty block still has an address
  return (flags & HEAP_ZERO_MEMORY) ? std::calloc(real, 1) : std::malloc(real);
}

BOOL HeapFree(HANDLE heap, DWORD /*flags*/, void* block) {
  if (heap != ProcessHeapHandle()) return FALSE;
  std::free(block);  // freeing null does nothing and succeeds, as on the platform
  return TRUE;
}

}  // namespace win
