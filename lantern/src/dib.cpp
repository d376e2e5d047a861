// Conversion of an 8-bit Picture into a device-independent bitmap.
#include "lantern/src/dib.h"

#include <cstring>

using namespace win;

static void ShowDibMessage(HWND owner, const char* text) { MessageBoxA(owner, text, "Lantern", MB_OK); }

// The result consists of two heap allocations that the caller gives back through FreeDib. If the
// second fails, the first is released before the message appears.
DibImage* PictureToDib(HWND owner, Picture* picture) {
  auto* dib = static_cast<DibImage*>(HeapAlloc(GetProcessHeap(), 0, sizeof(DibImage)));
  if (dib == nullptr) {
    ShowDibMessage(owner, "Cannot allocate DIB");
    return nullptr;
  }
  int width = picture->width > 0 ? picture->width : 0;
  int height = picture->height > 0 ? picture->height : 0;
  // Rows are padded to 4 bytes: a width of 5 gives (40 + 31) / 32 = 2 words, a stride of 8.
  dib->stride = DibStride(width);
  size_t pixelBytes = size_t(height) * size_t(dib->stride);
  size_t blockBytes = DIB_HEADER_BYTES + DIB_TABLE_BYTES + pixelBytes;
  dib->headerBlock = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, blockBytes));
  if (dib->headerBlock == nullptr) {
    HeapFree(GetProcessHeap(), 0, dib);
    ShowDibMessage(owner, "Cannot allocate bitmap");
    return nullptr;
  }

  BITMAPINFOHEADER header;
  std::memset(&header, 0, sizeof(header));
  header.biSize = DIB_HEADER_BYTES;
  header.biWidth = width;
  header.biHeight = height;  // positive: rows bottom-up
  header.biPlanes = 1;
  header.biBitCount = 8;
  header.biCompression = BI_RGB;
  std::memcpy(dib->headerBlock, &header, sizeof(header));

  uint8_t* table = dib->headerBlock + DIB_HEADER_BYTES;
  // Entries beyond the picture's palette stay black, and the fourth byte of each entry stays 0.
  // Colours are stored blue first.
  std::memset(table, 0, DIB_TABLE_BYTES);
  int colours = picture->palette != nullptr ? picture->paletteCount : 0;
  for (int i = 0; i < colours && i < 256; ++i) {
    table[4 * i + 0] = picture->palette[i].blue;
    table[4 * i + 1] = picture->palette[i].green;
    table[4 * i + 2] = picture->palette[i].red;
  }

  dib->pixels = table + DIB_TABLE_BYTES;
  // Clearing gives the padding bytes a defined value, and index 0 to every pixel if there is no
  // pixel reader.
  std::memset(dib->pixels, 0, pixelBytes);
  PixelRGB colour = {0, 0, 0, 0};
  for (int y = 0; y < height && picture->readPixel != nullptr; ++y) {
    uint8_t* row = dib->pixels + size_t(height - 1 - y) * size_t(dib->stride);
    // The reader's return value is stored as the palette index; the colour it writes is ignored.
    for (int x = 0; x < width; ++x) row[x] = uint8_t(picture->readPixel(&colour, picture, x, y));
  }
  return dib;
}

void FreeDib(DibImage* dib) {
  if (dib == nullptr) return;
  // Pixels points into headerBlock, so one HeapFree releases both.
  if (dib->pixels != nullptr) HeapFree(GetProcessHeap(), 0, dib->headerBlock);
  HeapFree(GetProcessHeap(), 0, dib);
}
