// ColToWnd24: 24-bit window output.
#include "renout/ro_wnd24.h"

#include <cstring>

#include "cvroot/cvroot.h"
#include "lantern/src/display.h"
#include "lantern/src/shrender.h"
#include "platform/win.h"
#include "renio/winsurf.h"
#include "renout/rowout.h"

using namespace win;

static const char SOURCE_PATH[] = "\\v3\\renout\\ro_wnd24";

// The row's bitmap information header, in a block of 44 bytes.
static const size_t ROW_HEADER_BYTES = 44;

struct ColToWnd24Object {
  RenOutObject renOut;
  OutputArea area;  // fullWidth .. areaHeight, depth, areaFlags
  int32_t noiseOn;
  HDC targetDC;
  HWND targetWindow;
  HDC rowDC;
  HBITMAP rowBitmap;
  HBITMAP savedBitmap;
  int16_t noiseAmplitude;
  DisplayContext* displayContext;
  uint8_t* rowHeader;
  uint8_t* rowPixels;
  int16_t paddedWidth;
  // Ours: whether the object holds what RO_OPEN took (RO_ROW and RO_CLOSE
  // do nothing otherwise).
  int32_t isOpen;
};

int NoiseAmplitudeFor(int bitsPerPixel, int ditherAmount) {
  int scale = 8;
  if (bitsPerPixel == 8) scale = 64;
  if (bitsPerPixel == 24) scale = 1;
  return ditherAmount * scale / 255;
}

static size_t RowPixelBytes(const ColToWnd24Object* self) { return size_t(self->paddedWidth) * 3; }

static void ReleaseTaken(ColToWnd24Object* self) {
  if (self->targetDC != nullptr) ReleaseDC(self->targetWindow, self->targetDC);
  if (self->rowDC != nullptr) {
    if (self->savedBitmap != nullptr) SelectObject(self->rowDC, self->savedBitmap);
    if (self->rowBitmap != nullptr) DeleteObject(self->rowBitmap);
    DeleteDC(self->rowDC);
  }
  if (self->rowPixels != nullptr) FreeMem(self->rowPixels, RowPixelBytes(self));
  if (self->rowHeader != nullptr) FreeMem(self->rowHeader, ROW_HEADER_BYTES);
  self->targetDC = nullptr;
  self->rowDC = nullptr;
  self->rowBitmap = nullptr;
  self->savedBitmap = nullptr;
  self->rowPixels = nullptr;
  self->rowHeader = nullptr;
  self->isOpen = 0;
}

static CvResult Open(void* object, TagItem* tags) {
  auto* self = static_cast<ColToWnd24Object*>(object);
  RenderArea* area;
  RenderSetup* setup;
  if (!OpenTags(tags, &area, &setup)) return 0;
  if (self->isOpen) ReleaseTaken(self);
  TakeArea(&self->area, 24, area, self);

  self->displayContext = setup->displayContext;
  self->targetWindow = self->displayContext->window;
  self->targetDC = GetDC(self->targetWindow);
  if (self->targetDC == nullptr) return 0;
  self->noiseAmplitude = int16_t(NoiseAmplitudeFor(GetDeviceCaps(self->targetDC, BITSPIXEL), setup->ditherAmount));

  int width = self->area.areaWidth > 0 ? self->area.areaWidth : 0;
  self->paddedWidth = int16_t(PaddedWidth(width > 0 ? width : 1));
  self->rowDC = CreateCompatibleDC(self->targetDC);
  if (self->rowDC == nullptr) {
    ReleaseTaken(self);
    return 0;
  }
  self->rowBitmap = CreateCompatibleBitmap(self->targetDC, self->paddedWidth, 1);
  if (self->rowBitmap == nullptr) {
    ReleaseTaken(self);
    return 0;
  }
  self->savedBitmap = static_cast<HBITMAP>(SelectObject(self->rowDC, self->rowBitmap));

  self->rowPixels = static_cast<uint8_t*>(CvAlloc(SOURCE_PATH, 81, RowPixelBytes(self), 1));
  self->rowHeader = static_cast<uint8_t*>(CvAlloc(SOURCE_PATH, 82, ROW_HEADER_BYTES, 1));
  if (self->rowPixels == nullptr || self->rowHeader == nullptr) {
    ReleaseTaken(self);
    return 0;
  }
  BITMAPINFOHEADER header;
  std::memset(&header, 0, sizeof(header));
  header.biSize = 40;
  header.biWidth = self->paddedWidth;
  header.biHeight = 1;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  std::memcpy(self->rowHeader, &header, sizeof(header));

  self->noiseOn = setup->ditherMode != 0 ? 1 : 0;
  self->isOpen = 1;
  return 1;
}

static void OutputRow(ColToWnd24Object* self, int y) {
  // The window's own context of this drawing is the reference for the DIB:
  // the paint handling may have left a context in windowDC that is no
  // longer valid.
  RowCopy copy = {self->targetDC,  self->rowDC,    self->rowBitmap, self->savedBitmap,
                  self->targetDC, self->displayContext->offscreenDC};
  CopyRow(copy, self->rowPixels, self->rowHeader, DIB_RGB_COLORS, self->area.originX, self->area.originY + y,
          self->area.areaWidth);
}

static inline uint8_t AddClamped(int value, int noise) {
  int sum = value + noise;
  return uint8_t(sum > 255 ? 255 : sum);
}

// The noise of one pixel: the platform's generator modulo the amplitude (a
// mask when the amplitude is a power of two, as every default one is).
static inline int NextNoise(int amplitude, int mask) {
  int r = win::rand();
  return mask >= 0 ? (r & mask) : r % amplitude;
}

// Converts `width` records to blue, green, red bytes, in grey when `grey` is
// set, adding one noise value per pixel when `noisy` is set. The noise of a
// run of pixels is drawn before the run is written, so that the generator's
// state stays in a register instead of being reloaded after every byte store.
template <bool grey, bool noisy>
static void ConvertRow(const uint8_t* record, uint8_t* out, int width, int amplitude, int mask) {
  const int RUN = 256;
  uint8_t noise[RUN];
  for (int start = 0; start < width; start += RUN) {
    int count = width - start < RUN ? width - start : RUN;
    if (noisy) {
      for (int i = 0; i < count; ++i) noise[i] = uint8_t(NextNoise(amplitude, mask));
    }
    for (int i = 0; i < count; ++i, record += sizeof(ColorRecord), out += 3) {
      int n = noisy ? noise[i] : 0;
      if (grey) {
        uint8_t v = AddClamped((record[0] + record[1] + record[2]) / 3, n);
        out[0] = v;
        out[1] = v;
        out[2] = v;
      } else {
        out[0] = AddClamped(record[2], n);
        out[1] = AddClamped(record[1], n);
        out[2] = AddClamped(record[0], n);
      }
    }
  }
}

static CvResult Row(void* object, TagItem* tags) {
  auto* self = static_cast<ColToWnd24Object*>(object);
  int y;
  const uint8_t* record;
  if (!self->isOpen || !RowTags(tags, self->area.areaHeight, &y, &record)) return 1;
  int width = self->area.areaWidth > 0 ? self->area.areaWidth : 0;
  int amplitude = self->noiseAmplitude;
  bool noisy = self->noiseOn == 1 && amplitude > 0;
  int mask = noisy && (amplitude & (amplitude - 1)) == 0 ? amplitude - 1 : -1;
  uint8_t* out = self->rowPixels;
  if (paletteActive != 1) {
    noisy ? ConvertRow<true, true>(record, out, width, amplitude, mask)
          : ConvertRow<true, false>(record, out, width, amplitude, mask);
  } else {
    noisy ? ConvertRow<false, true>(record, out, width, amplitude, mask)
          : ConvertRow<false, false>(record, out, width, amplitude, mask);
  }
  OutputRow(self, y);
  return 1;
}

static void Release(void* object) {
  auto* self = static_cast<ColToWnd24Object*>(object);
  if (self->isOpen) ReleaseTaken(self);
}

static const OutputHandlers HANDLERS = {Open, Row, Release};

CvResult ColToWnd24Dispatcher(CvClass* cls, void* object, uint32_t message, void* argument) {
  return DispatchOutput(HANDLERS, cls, object, message, argument);
}

int RegisterColToWnd24Class() {
  CvClass* cls = ClCreateTags(RENOUT_CLASS_ID, CLT_DISPATCHER, CvWord(&ColToWnd24Dispatcher), CLT_NAME,
                              CvWord("ColToWnd24"), CLT_ID, CvWord(COLTOWND24_CLASS_ID), CLT_SIZE,
                              CvWord(sizeof(ColToWnd24Object)), TAG_END);
  return cls != nullptr ? 1 : 0;
}
