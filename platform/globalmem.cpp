// Global memory: fixed and movable blocks with a lock count.
//
// A fixed block's handle is its address, as on the platform. A movable block's
// handle is a record of its own; the block never actually moves, so the
// address that GlobalLock gives stays valid until GlobalFree. Zero-filled
// blocks come from calloc, which takes large blocks straight from fresh
// (already zero) pages, so a block of tens of megabytes costs no writes.
#include <cstdlib>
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
  unsigned locks;
};

// Each block under its handle, and the handle of each block under its address.
std::unordered_map<const void*, Block>& Blocks() {
  static std::unordered_map<const void*, Block> blocks;
  return blocks;
}
std::unordered_map<const void*, HGLOBAL>& Handles() {
  static std::unordered_map<const void*, HGLOBAL> handles;
  return handles;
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
  // An empty block still gets an address of its own.
  SIZE_T real = bytes == 0 ? 1 : bytes;
  void* data = (flags & GMEM_ZEROINIT) ? std::calloc(real, 1) : std::malloc(real);
  if (data == nullptr) return nullptr;
  bool movable = (flags & GMEM_MOVEABLE) != 0;
  HGLOBAL handle;
  if (movable) {
    auto* token = new (std::nothrow) MovableHandle;
    if (token == nullptr) {
      std::free(data);
      return nullptr;
    }
    handle = reinterpret_cast<HGLOBAL>(token);
  } else {
    handle = static_cast<HGLOBAL>(data);
  }
  Blocks()[handle] = Block{data, bytes, movable, 0};
  Handles()[data] = handle;
  return handle;
}

void* GlobalLock(HGLOBAL mem) {
  Block* block = Find(mem);
  if (block == nullptr) return nullptr;
  // A fixed block has no lock count on the platform; only movable ones count.
  if (block->movable) block->locks++;
  return block->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
  Block* block = Find(mem);
  if (block == nullptr || !block->movable || block->locks == 0) return FALSE;
  block->locks--;
  return block->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
  if (mem == nullptr) return nullptr;
  Block* block = Find(mem);
  if (block == nullptr) return mem;
  // The platform frees a block even while it is locked.
  Handles().erase(block->data);
  std::free(block->data);
  bool movable = block->movable;
  Blocks().erase(mem);
  if (movable) delete reinterpret_cast<MovableHandle*>(mem);
  return nullptr;
}

HGLOBAL GlobalHandle(const void* address) {
  if (address == nullptr) return nullptr;
  auto it = Handles().find(address);
  return it == Handles().end() ? nullptr : it->second;
}

SIZE_T GlobalSize(HGLOBAL mem) {
  Block* block = Find(mem);
  return block == nullptr ? 0 : block->size;
}

}  // namespace win
