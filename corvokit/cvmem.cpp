// cvmem: memory blocks with source locations, size checks and fault injection.
//
// Every block carries a header in front of it (magic word, size, allocation
// path and line, links of the live-block chain) and a guard word behind it.
// The set of live blocks answers "did this pointer come from CvAlloc" without
// reading memory in front of a foreign pointer; a bounded record of recent
// releases lets a second release name where the block was allocated and first
// released.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__linux__)
#include <sys/mman.h>
#endif
#include <deque>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "corvokit/corvokit.h"

namespace {

constexpr uint64_t kLiveMagic = 0x4356414C49564521ull;  // "CVALIVE!"
constexpr uint64_t kDeadMagic = 0x4356444541444421ull;  // "CVDEADD!"
constexpr uint64_t kGuard = 0x5A17C0DEFEEDFACEull;      // written behind every block
constexpr unsigned char kFreshFill = 0xA5;              // strict mode: contents of an uncleared block
constexpr size_t kFreedRecordLimit = 4096;

struct alignas(alignof(std::max_align_t)) BlockHeader {
  uint64_t magic;
  size_t size;
  const char* path;
  int line;
  BlockHeader* older;
  BlockHeader* newer;
};

struct FreedRecord {
  const char* allocPath;
  int allocLine;
  size_t size;
  const char* freePath;
  int freeLine;
  uint64_t serial;
};

struct MemoryState {
  std::mutex lock;
  int strict =
#ifdef LANTERN_SANITIZE_BUILD
      1;
#else
      0;
#endif
  long allocationCount = 0;
  long failAt = 0;    // allocation number that fails; 0: none
  long failFrom = 0;  // allocation number from which on all fail; 0: none
  long misuses = 0;
  bool reportAtExit = false;
  bool exitHandlerInstalled = false;
  BlockHeader* oldest = nullptr;
  BlockHeader* newest = nullptr;
  std::unordered_set<const void*> live;
  std::unordered_map<const void*, FreedRecord> freed;
  std::deque<std::pair<const void*, uint64_t>> freedOrder;
  uint64_t freeSerial = 0;
};

// Never destroyed, so that it outlives every static object whose destructor
// still releases blocks, and the exit report sees the final state.
MemoryState& State() {
  static MemoryState* state = new MemoryState;
  return *state;
}

const char* PathOrUnknown(const char* path) { return path ? path : "(unknown)"; }

void* UserPointer(BlockHeader* header) { return header + 1; }
BlockHeader* HeaderOf(void* block) { return static_cast<BlockHeader*>(block) - 1; }
unsigned char* GuardOf(BlockHeader* header) {
  return static_cast<unsigned char*>(UserPointer(header)) + header->size;
}

// Called with the lock held; aborts in strict mode after the message.
void Misuse(MemoryState& st, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Misuse(MemoryState& st, const char* format, ...) {
  ++st.misuses;
  va_list args;
  va_start(args, format);
  std::fputs("corvokit: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
  std::fflush(stderr);
  if (st.strict) std::abort();
}

void LinkLive(MemoryState& st, BlockHeader* h) {
  h->older = st.newest;
  h->newer = nullptr;
  if (st.newest) st.newest->newer = h; else st.oldest = h;
  st.newest = h;
}

void UnlinkLive(MemoryState& st, BlockHeader* h) {
  if (h->older) h->older->newer = h->newer; else st.oldest = h->newer;
  if (h->newer) h->newer->older = h->older; else st.newest = h->older;
  h->older = h->newer = nullptr;
}

void RememberFreed(MemoryState& st, const void* block, const BlockHeader* h, const char* path, int line) {
  uint64_t serial = ++st.freeSerial;
  st.freed[block] = FreedRecord{h->path, h->line, h->size, path, line, serial};
  st.freedOrder.emplace_back(block, serial);
  while (st.freedOrder.size() > kFreedRecordLimit) {
    auto [old, oldSerial] = st.freedOrder.front();
    st.freedOrder.pop_front();
    auto it = st.freed.find(old);
    if (it != st.freed.end() && it->second.serial == oldSerial) st.freed.erase(it);
  }
}

size_t ReportLiveLocked(MemoryState& st, FILE* out) {
  size_t count = 0;
  for (BlockHeader* h = st.oldest; h; h = h->newer) {
    std::fprintf(out, "corvokit: live block of %zu bytes allocated at %s (%d)\n", h->size,
                 PathOrUnknown(h->path), h->line);
    ++count;
  }
  return count;
}

void ReportAtExit() {
  MemoryState& st = State();
  std::lock_guard<std::mutex> guard(st.lock);
  if (!st.reportAtExit) return;
  size_t count = ReportLiveLocked(st, stderr);
  if (count) std::fprintf(stderr, "corvokit: %zu block(s) still allocated at exit\n", count);
}

void Release(const char* path, int line, void* block, size_t size) {
  if (!block) return;  // releasing nothing is harmless, as with free
  MemoryState& st = State();
  std::lock_guard<std::mutex> guard(st.lock);
  const char* where = PathOrUnknown(path);
  if (!st.live.count(block)) {
    auto it = st.freed.find(block);
    if (it != st.freed.end()) {
      const FreedRecord& r = it->second;
      Misuse(st,
             "block %p released twice: again at %s (%d), allocated at %s (%d), "
             "first released at %s (%d)",
             block, where, line, PathOrUnknown(r.allocPath), r.allocLine, PathOrUnknown(r.freePath),
             r.freeLine);
    } else {
      Misuse(st, "block %p released at %s (%d) did not come from CvAlloc (allocated at: none)", block,
             where, line);
    }
    return;
  }
  BlockHeader* h = HeaderOf(block);
  if (h->magic != kLiveMagic) {
    Misuse(st, "block %p released at %s (%d): its header was overwritten", block, where, line);
    return;
  }
  if (h->size != size) {
    Misuse(st, "block %p released at %s (%d) with size %zu, allocated at %s (%d) with size %zu", block,
           where, line, size, PathOrUnknown(h->path), h->line, h->size);
    // Not strict: the header knows the true size, so the block is still released.
  }
  uint64_t guardWord;
  std::memcpy(&guardWord, GuardOf(h), sizeof guardWord);
  if (guardWord != kGuard) {
    Misuse(st, "block %p released at %s (%d), allocated at %s (%d) with size %zu, was written past its end",
           block, where, line, PathOrUnknown(h->path), h->line, h->size);
  }
  st.live.erase(block);
  UnlinkLive(st, h);
  RememberFreed(st, block, h, path, line);
  h->magic = kDeadMagic;
  std::free(h);
}

}  // namespace

// Blocks of several megabytes (the RGB stores of pictures) are filled once
// from front to back: large pages save thousands of page faults. Where the
// system does not offer them the hint does nothing.
static void HintLargePages(void* block, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr uintptr_t kLarge = uintptr_t(1) << 21;
  if (bytes < 2 * kLarge) return;
  uintptr_t first = (uintptr_t(block) + kLarge - 1) & ~(kLarge - 1);
  uintptr_t end = (uintptr_t(block) + bytes) & ~(kLarge - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}

void* CvAlloc(const char* path, int line, size_t size, int clear) {
  MemoryState& st = State();
  std::lock_guard<std::mutex> guard(st.lock);
  long n = ++st.allocationCount;
  if ((st.failAt && n == st.failAt) || (st.failFrom && n >= st.failFrom)) {
    if (st.failAt == n) st.failAt = 0;
    return nullptr;
  }
  if (size > SIZE_MAX - sizeof(BlockHeader) - sizeof(kGuard)) return nullptr;
  size_t total = sizeof(BlockHeader) + size + sizeof(kGuard);
  auto* h = static_cast<BlockHeader*>(clear ? std::calloc(1, total) : std::malloc(total));
  if (!h) return nullptr;
  HintLargePages(h, total);
  h->magic = kLiveMagic;
  h->size = size;
  h->path = path;
  h->line = line;
  // In strict mode an uncleared block is filled with a pattern, so code that
  // counts on zeros it never asked for shows up in the tests.
  if (!clear && st.strict) std::memset(UserPointer(h), kFreshFill, size);
  std::memcpy(GuardOf(h), &kGuard, sizeof kGuard);
  void* block = UserPointer(h);
  LinkLive(st, h);
  st.live.insert(block);
  st.freed.erase(block);  // the address is in use again
  return block;
}

void CvFree(const char* path, int line, void* block, size_t size) { Release(path, line, block, size); }

void FreeMem(void* block, size_t size) { Release(nullptr, 0, block, size); }

void CvSetStrict(int strict) {
  MemoryState& st = State();
  std::lock_guard<std::mutex> guard(st.lock);
  st.strict = strict;
}

void CvFailAllocation(long n) {
  MemoryState& st = State();
  std::lock_guard<std::mutex> guard(st.lock);
  st.failAt = n > 0 ? st.allocationCount + n : 0;
}

void CvFailAllocationsFrom(long n) {
  MemoryState& st = State();
  std::lock_guard<std::mutex> guard(st.lock);
  st.failFrom = n > 0 ? st.allocationCount + n : 0;
}

long CvAllocationCount() {
  MemoryState& st = State();
  std::lock_guard<std::mutex> guard(st.lock);
  return st.allocationCount;
}

size_t CvLiveBlocks() {
  MemoryState& st = State();
  std::lock_guard<std::mutex> guard(st.lock);
  return st.live.size();
}

size_t CvReportLiveBlocks(FILE* out) {
  MemoryState& st = State();
  std::lock_guard<std::mutex> guard(st.lock);
  return ReportLiveLocked(st, out);
}

long CvMisuseCount() {
  MemoryState& st = State();
  std::lock_guard<std::mutex> guard(st.lock);
  return st.misuses;
}

void CvReportLiveBlocksAtExit(int on) {
  MemoryState& st = State();
  std::lock_guard<std::mutex> guard(st.lock);
  st.reportAtExit = on != 0;
  if (on && !st.exitHandlerInstalled) {
    st.exitHandlerInstalled = true;
    std::atexit(ReportAtExit);
  }
}
