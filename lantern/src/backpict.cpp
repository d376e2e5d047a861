// The render driver's row loop and its message pump.
#include "lantern/src/backpict.h"

#include <cstring>

#include "corvokit/corvokit.h"
#include "cvroot/cvroot.h"
#include "lantern/src/display.h"

using namespace win;

static const char SOURCE_PATH[] = "\\v3\\lantern\\src\\backpict";

int32_t renderInterrupt = 0;

void RequestRenderStop() { renderInterrupt = 1; }

void PumpWindowMessages(HWND window) {
  MSG msg;
  while (PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The program is ending: leave the quit message for the main loop and
      // end the drawing.
      PostQuitMessage(int(msg.wParam));
      renderInterrupt = 1;
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    if (renderInterrupt) return;
  }
  // A window closed from inside the pump has nothing left to draw into.
  if (!IsWindow(window)) renderInterrupt = 1;
}

static inline void SetGrey(ColorRecord* record) {
  record->red = BACKGROUND_GREY;
  record->green = BACKGROUND_GREY;
  record->blue = BACKGROUND_GREY;
  record->spare = 0;
}

// The number of leading pixels of row y that show the picture; the rest of
// the row is background. Asked for every row, because the window procedure
// running in the pump may have changed the picture or the size divisor.
static int PictureSpan(int y, int width) {
  Picture* picture = currentPicture;
  if (picture == nullptr) return 0;
  int32_t n = SizeDivisor();
  if (y >= picture->height / n) return 0;
  int span = picture->width / n;
  return span < width ? span : width;
}

int RenderRows(RenderSetup* setup) {
  int width = setup->outputWidth > 0 ? setup->outputWidth : 0;
  int height = setup->outputHeight > 0 ? setup->outputHeight : 0;
  HWND window = setup->displayContext->window;

  renderInterrupt = 0;
  // A zero-width area still gets a one-record buffer, so that its drawing
  // goes through the same steps (open, begin, rows, close).
  size_t rowBytes = size_t(width > 0 ? width : 1) * sizeof(ColorRecord);
  auto* row = static_cast<ColorRecord*>(CvAlloc(SOURCE_PATH, 52, rowBytes, 0));
  if (row == nullptr) return 0;

  RenderArea area;
  std::memset(&area, 0, sizeof(area));
  area.fullWidth = int16_t(width);
  area.fullHeight = int16_t(height);
  area.originX = 0;
  area.originY = 0;
  area.areaWidth = int16_t(width);
  area.areaHeight = int16_t(height);
  area.areaFlags = 0;

  void* object = CvObjCreate(setup->outputClassId, nullptr);
  if (object == nullptr) {
    CvFree(SOURCE_PATH, 76, row, rowBytes);
    return 0;
  }
  if (!SendMsgTags(object, RO_OPEN, RO_AREA, CvWord(&area), RO_SETUP, CvWord(setup), TAG_END)) {
    // The object has given back what it took; nothing is drawn.
    CvSendMsg(object, MSG_DISPOSE, nullptr);
    CvFree(SOURCE_PATH, 76, row, rowBytes);
    return 0;
  }
  SendMsgTags(object, RO_BEGIN, TAG_END);

  // The buffer starts as background; `sampled` counts the leading records
  // that hold picture pixels, so only they need the background again when a
  // row shows less of the picture.
  for (int x = 0; x < width; ++x) SetGrey(&row[x]);
  int sampled = 0;
  PixelRGB px = {0, 0, 0, 0};
  for (int y = 0; y < height; ++y) {
    int span = PictureSpan(y, width);
    for (int x = span; x < sampled; ++x) SetGrey(&row[x]);
    for (int x = 0; x < span; ++x) {
      SamplePixel(y, x, &px);
      std::memcpy(&row[x], &px, sizeof(px));
    }
    sampled = span;
    SendMsgTags(object, RO_ROW, RO_ROWINDEX, CvWord(y), RO_ROWDATA, CvWord(row), TAG_END);
    PumpWindowMessages(window);
    if (renderInterrupt) break;
  }

  SendMsgTags(object, RO_CLOSE, TAG_END);
  CvFree(SOURCE_PATH, 76, row, rowBytes);
  CvSendMsg(object, MSG_DISPOSE, nullptr);
  return 1;
}
