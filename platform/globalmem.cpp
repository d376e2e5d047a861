// Global memory: fixed and movable blocks with a lock count.
//
// A fixed block's handle is its address, as on the platform. A movable block's
// handle is a record of its own; the block never actually moves, so the
// address that GlobalLock gives stays valid until GlobalFree. Large blocks
// are fresh pages of their own, which the system hands out zero-filled, so a
// block of tens of megabytes costs no writes at all (calloc would clear such a
// block again whenever its allocator serves it from memory already used).
// Sanitizer builds take every block from calloc, so that the sanitizer
// watches the edges of each one.
#include <sys/mman.h>

#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/faults.h"
#include "platform/kernel.h"
#include "platform/kernel_internal.h"

namespace win {
namespace {

struct Block {
  void* data;
  SIZE_T size;
  bool movable;
  bool mapped;  // pages of its own, given back with munmap
  unsigned locks;
};

#ifdef LANTERN_SANITIZE_BUILD
constexpr SIZE_T kMapFrom = SIZE_T(-1);
#else
constexpr SIZE_T kMapFrom = SIZE_T(256) << 10;
#endif

constexpr SIZE_T kLargePagesFrom = SIZE_T(4) << 20;

void* TakeMemory(SIZE_T bytes, bool zero, bool* mapped) {
  *mapped = false;
  if (bytes >= kMapFrom) {
    void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    // Pixel stores of several megabytes are filled once from front to back:
    // large pages save thousands of page faults. Where the host does not
    // offer them the hint does nothing.
    if (bytes >= kLargePagesFrom) ::madvise(pages, bytes, MADV_HUGEPAGE);
#endif
    *mapped = true;
    return pages;
  }
  // An empty block still gets an address of its own.
  SIZE_T real = bytes == 0 ? 1 : bytes;
  return zero ? std::calloc(real, 1) : std::malloc(real);
}

void GiveBack(const Block& block) {
  if (block.mapped) {
    ::munmap(block.data, block.size);
  } else {
    std::free(block.data);
  }
}

// Each block under its handle, and the handle of each block under its address.
std::unordered_map<const void*, Block>& Blocks() {
  static std::unordered_map<const void*, Block> blocks;
  return blocks;
}
std::unordered_map<const void*, HGLOBAL>& Handles() {
  static std::unordered_map<const void*, HGLOBAL> handles;
  return handles;
}

// The layer runs on the program's one thread, but a host may allocate from
// another; the tables are kept consistent either way.
std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}

Block* Find(HGLOBAL mem) {
  if (mem == nullptr) return nullptr;
  auto it = Blocks().find(mem);
  return it == Blocks().end() ? nullptr : &it->second;
}

// A handle of a movable block: a unique address that is no block's address.
struct MovableHandle {
  char unused;
};

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  if (faults::ShouldFail(faults::Kind::GlobalMemory)) return nullptr;
  if (bytes > kernel::kMaxBlock) return nullptr;
  bool mapped;
  void* data = TakeMemory(bytes, (flags & GMEM_ZEROINIT) != 0, &mapped);
  if (data == nullptr) return nullptr;
  bool movable = (flags & GMEM_MOVEABLE) != 0;
  HGLOBAL handle;
  if (movable) {
    auto* token = new (std::nothrow) MovableHandle;
    if (token == nullptr) {
      GiveBack(Block{data, bytes, movable, mapped, 0});
      return nullptr;
    }
    handle = reinterpret_cast<HGLOBAL>(token);
  } else {
    handle = static_cast<HGLOBAL>(data);
  }
  std::lock_guard<std::mutex> guard(TableLock());
  Blocks()[handle] = Block{data, bytes, movable, mapped, 0};
  Handles()[data] = handle;
  return handle;
}

void* GlobalLock(HGLOBAL mem) {
  std::lock_guard<std::mutex> guard(TableLock());
  Block* block = Find(mem);
  if (block == nullptr) return nullptr;
  // A fixed block has no lock count on the platform; only movable ones count.
  if (block->movable) block->locks++;
  return block->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
  std::lock_guard<std::mutex> guard(TableLock());
  Block* block = Find(mem);
  if (block == nullptr || !block->movable || block->locks == 0) return FALSE;
  block->locks--;
  return block->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
  if (mem == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(TableLock());
  Block* block = Find(mem);
  if (block == nullptr) return mem;
  // The platform frees a block even while it is locked.
  Handles().erase(block->data);
  GiveBack(*block);
  bool movable = block->movable;
  Blocks().erase(mem);
  if (movable) delete reinterpret_cast<MovableHandle*>(mem);
  return nullptr;
}

HGLOBAL GlobalHandle(const void* address) {
  if (address == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(TableLock());
  auto it = Handles().find(address);
  return it == Handles().end() ? nullptr : it->second;
}

SIZE_T GlobalSize(HGLOBAL mem) {
  std::lock_guard<std::mutex> guard(TableLock());
  Block* block = Find(mem);
  return block == nullptr ? 0 : block->size;
}

}  // namespace win
