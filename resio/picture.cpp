// picture: the Picture record's shared storage and pixel access. Plane sets
// for the planar formats, the pixel readers over plane sets and RGB buffers,
// and the release of a picture with everything it owns.
#include <cstring>

#include "corvokit/corvokit.h"
#include "platform/win.h"
#include "resio/pictops.h"

using namespace win;

static const char kModule[] = "\\v3\\resio\\picture";

// --- Global-memory pixel blocks -----------------------------------------------

uint8_t* AllocGlobalBlock(size_t bytes) {
  // GHND asks for a movable, zero-filled block, so the call yields a handle and the address only
  // comes from GlobalLock. The size is raised to 1 because a movable request of 0 bytes gives a
  // discarded block that cannot be locked.
  HGLOBAL mem = GlobalAlloc(GHND, bytes > 0 ? bytes : 1);
  if (mem == nullptr) return nullptr;
  void* address = GlobalLock(mem);
  if (address == nullptr) {
    GlobalFree(mem);
    return nullptr;
  }
  return static_cast<uint8_t*>(address);
}

void FreeGlobalBlock(void* address) {
  if (address == nullptr) return;
  // Only the locked address is stored by callers; the handle is recovered from it here, so the
  // pointer passed in must be the one AllocGlobalBlock returned.
  HGLOBAL mem = GlobalHandle(address);
  if (mem == nullptr) return;
  GlobalUnlock(mem);
  GlobalFree(mem);
}

// --- Plane sets --------------------------------------------------------------------

void InitPlaneSet(PlaneSet* set, int planeCount, int width, int rows) {
  // Width 16 gives 31 >> 3 = 3, and clearing the low bit makes it 2 bytes; width 17 gives 4.
  set->bytesPerRow = uint16_t(((width + 15) >> 3) & ~1);
  set->rows = int16_t(rows);
  set->planeCount = uint8_t(planeCount);
  for (int i = 0; i < MAX_PLANES; i++) set->plane[i] = nullptr;
}

int AllocPlaneSet(PlaneSet* set, int width, int rows, int planeCount) {
  InitPlaneSet(set, planeCount, width, rows);
  set->planeCount = 0;  // nothing in use until the block is there
  // InitPlaneSet has already narrowed the sizes, so the original arguments are tested here. On
  // failure the set stays empty, with null planes and a count of 0, and can still be passed to
  // FreePlaneSet.
  if (planeCount < 0 || planeCount > MAX_PLANES || !FitsInt16(width) || !FitsInt16(rows)) return 0;
  if (planeCount == 0) return 1;  // nothing to hold
  size_t planeBytes = size_t(set->bytesPerRow) * size_t(rows);
  uint8_t* block = AllocGlobalBlock(planeBytes * size_t(planeCount));
  if (block == nullptr) return 0;
  set->planeCount = uint8_t(planeCount);
  // Planes lie one after another: at 4 bytes per row and 10 rows, plane 2 starts at byte 80. Plane
  // 0 is the block's own address, which FreePlaneSet relies on.
  for (int i = 0; i < planeCount; i++) set->plane[i] = block + planeBytes * size_t(i);
  return 1;
}

void FreePlaneSet(PlaneSet* set) {
  // Freeing plane 0 releases all planes, since the others point into the same block. A second call
  // finds null and frees nothing.
  if (set->plane[0] != nullptr) FreeGlobalBlock(set->plane[0]);
  // The PCX reader keeps its plane count elsewhere and leaves planeCount 0:
  // every entry is cleared, so no pointer into the freed block survives.
  for (int i = 0; i < MAX_PLANES; i++) set->plane[i] = nullptr;
}

uint32_t GetPlaneIndex(const PlaneSet* set, int x, int y) {
  // With 4 bytes per row, pixel (10, 2) is in byte 2 * 4 + 1 = 9 under mask 0x80 >> 2 = 0x20. If
  // its bit is set in planes 0 and 2 only, the index is 5.
  size_t offset = size_t(set->bytesPerRow) * size_t(y) + size_t(x >> 3);
  uint8_t mask = uint8_t(0x80 >> (x & 7));
  uint32_t index = 0;
  for (int i = 0; i < set->planeCount; i++) {
    if (set->plane[i][offset] & mask) index |= uint32_t(1) << i;
  }
  return index;
}

void SetPlaneIndex(PlaneSet* set, int16_t x, int16_t y, uint16_t value) {
  size_t offset = size_t(set->bytesPerRow) * size_t(uint16_t(y)) + size_t(uint16_t(x) >> 3);
  uint8_t mask = uint8_t(0x80 >> (x & 7));
  for (int i = 0; i < set->planeCount; i++) {
    // The value has 16 bits, so planes from 16 up are cleared. Each plane is either set or
    // cleared, so the old index is fully replaced.
    if (i < 16 && (value >> i) & 1) {
      set->plane[i][offset] |= mask;
    } else {
      set->plane[i][offset] &= uint8_t(~mask);
    }
  }
}

// --- Pixel readers over the shared layouts -----------------------------------------

int ReadRgbBuffer(PixelRGB* out, Picture* picture, int x, int y) {
  // Needs a buffer and a position inside the picture; nothing is checked here. At width 10, pixel
  // (3, 2) starts at byte (20 + 3) * 4 = 92.
  const uint8_t* p = picture->rgbBuffer + (size_t(y) * size_t(picture->width) + size_t(x)) * 4;
  std::memcpy(out, p, 4);
  return 1;
}

int ReadPlanarIndex(PixelRGB* out, Picture* picture, int x, int y) {
  uint32_t index = GetPlaneIndex(&picture->planes, x, y);
  CopyPaletteEntry(out, picture, index);
  // The index is returned as stored in the planes, even when it lies outside the palette and the
  // colour came out black.
  return int(index);
}

int ReadPlanarHalfBrite(PixelRGB* out, Picture* picture, int x, int y) {
  uint32_t index = GetPlaneIndex(&picture->planes, x, y);
  // Bit 5 selects half brightness of the entry named by the low five bits: index 37 (0x25) takes
  // entry 5, and a red of 200 becomes 100. The halving is done on a copy, so the palette keeps its
  // values, and the full index 37 is returned.
  if (index & 0x20) {
    PixelRGB base;
    CopyPaletteEntry(&base, picture, index & 0x1F);
    base.red >>= 1;
    base.green >>= 1;
    base.blue >>= 1;
    std::memcpy(out, &base, 4);
  } else {
    CopyPaletteEntry(out, picture, index);
  }
  return int(index);
}

int ReadPlanarRgb(PixelRGB* out, Picture* picture, int x, int y) {
  size_t offset = size_t(picture->planes.bytesPerRow) * size_t(y) + size_t(x >> 3);
  uint8_t mask = uint8_t(0x80 >> (x & 7));
  uint8_t red = 0, green = 0, blue = 0;
  for (int i = 0; i < picture->componentBits; i++) {
    // Plane i of a component adds componentBase << i. With a base of 4 and 6 bits the planes weigh
    // 4 to 128, so a component with all bits set reaches 252.
    uint8_t v = uint8_t(picture->componentBase << i);
    if (picture->redPlanes[i][offset] & mask) red |= v;
    if (picture->greenPlanes[i][offset] & mask) green |= v;
    if (picture->bluePlanes[i][offset] & mask) blue |= v;
  }
  PixelRGB rgb = {red, green, blue, 0};
  std::memcpy(out, &rgb, 4);
  return 1;
}

// --- Palettes and RGB buffers ---------------------------------------------------------

int AllocPalette(Picture* picture, int count, const char* path, int line) {
  // The count is kept in an int16 field, hence the upper limit.
  if (count <= 0 || count > 32767) return 0;
  void* block = CvAlloc(path, line, size_t(count) * sizeof(PaletteEntry), 1);
  if (block == nullptr) return 0;
  picture->palette = static_cast<PaletteEntry*>(block);
  picture->paletteCount = int16_t(count);
  return 1;
}

void FreePalette(Picture* picture) {
  if (picture->palette != nullptr && picture->paletteCount > 0) {
    // The size is worked out again from paletteCount, so that field must not change between
    // AllocPalette and this call.
    CvFree(kModule, __LINE__, picture->palette, size_t(picture->paletteCount) * sizeof(PaletteEntry));
  }
  picture->palette = nullptr;
}

// Both allocation and release take their size from here, so width and height must be set before
// AllocRgbBuffer and stay unchanged until FreeRgbBuffer.
static size_t RgbBufferBytes(const Picture* picture) {
  if (picture->width <= 0 || picture->height <= 0) return 0;
  return size_t(picture->width) * size_t(picture->height) * 4;
}

int AllocRgbBuffer(Picture* picture, const char* path, int line) {
  size_t bytes = RgbBufferBytes(picture);
  if (bytes == 0) return 1;
  picture->rgbBuffer = static_cast<uint8_t*>(CvAlloc(path, line, bytes, 1));
  if (picture->rgbBuffer == nullptr) return 0;
  return 1;
}

void FreeRgbBuffer(Picture* picture) {
  if (picture->rgbBuffer != nullptr) CvFree(kModule, __LINE__, picture->rgbBuffer, RgbBufferBytes(picture));
  picture->rgbBuffer = nullptr;
}

void FreePicture(Picture* picture) {
  if (picture == nullptr) return;
  // The stores go before the record that holds their pointers. The red, green and blue plane lists
  // point into planes.plane and need no release of their own.
  FreePlaneSet(&picture->planes);
  FreeGlobalBlock(picture->pixels);
  picture->pixels = nullptr;
  FreePalette(picture);
  FreeRgbBuffer(picture);
  CvFree(kModule, __LINE__, picture, sizeof(Picture));
}

// --- File helpers for the readers -------------------------------------------------------

long FileBytesLeft(FILE* file) {
  long here = std::ftell(file);
  if (here < 0) return -1;
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  long end = std::ftell(file);
  // The seek back comes first in the condition, so the position is restored even when the end
  // could not be measured.
  if (std::fseek(file, here, SEEK_SET) != 0 || end < 0) return -1;
  return end >= here ? end - here : 0;
}

// --- Buffered byte input ------------------------------------------------------------

static constexpr size_t kSourceBlock = 65536;

int OpenByteSource(ByteSource* source, FILE* file, int64_t limit) {
  if (limit < 0) limit = 0;
  // A small limit gets a buffer of just that size: 100 bytes for a limit of 100, 65536 for 200000,
  // and one byte for 0. The buffer starts empty, so the first NextByte or TakeBytes triggers a
  // refill.
  size_t capacity = limit < int64_t(kSourceBlock) ? size_t(limit > 0 ? limit : 1) : kSourceBlock;
  *source = ByteSource{file, nullptr, capacity, 0, 0, limit, false};
  source->buffer = static_cast<uint8_t*>(CvAlloc(kModule, __LINE__, capacity, 0));
  return source->buffer != nullptr;
}

void CloseByteSource(ByteSource* source) {
  if (source->buffer != nullptr) CvFree(kModule, __LINE__, source->buffer, source->capacity);
  source->buffer = nullptr;
}

bool RefillByteSource(ByteSource* source) {
  if (source->left <= 0) return false;
  // Overwrites the buffer from its start, so it may be called only once all buffered bytes are
  // taken. A limit of 200000 is read as three blocks of 65536 and one of 3392.
  size_t want = source->left < int64_t(source->capacity) ? size_t(source->left) : source->capacity;
  size_t got = std::fread(source->buffer, 1, want, source->file);
  source->left -= int64_t(want);
  source->pos = 0;
  source->len = got;
  if (got < want) {
    source->shortRead = true;
    // No further read is tried after a short one. The bytes that did arrive are still handed out,
    // and the next refill fails.
    source->left = 0;
  }
  return got > 0;
}

bool TakeBytes(ByteSource* source, uint8_t* out, size_t count) {
  while (count > 0) {
    if (source->pos == source->len && !RefillByteSource(source)) return false;
    // A request may span refills: with 30 bytes buffered and 100 wanted, 30 are taken, the buffer
    // is refilled and 70 follow.
    size_t n = source->len - source->pos < count ? source->len - source->pos : count;
    if (out != nullptr) {
      std::memcpy(out, source->buffer + source->pos, n);
      out += n;
    }
    source->pos += n;
    count -= n;
  }
  return true;
}
