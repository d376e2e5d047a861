// Render setup and the choice of the output class.
#include "lantern/src/shrender.h"

#include "corvokit/corvokit.h"
#include "lantern/src/backpict.h"
#include "lantern/src/display.h"

using namespace win;

static const char SOURCE_PATH[] = "\\v3\\lantern\\src\\shrender";

static int renderRunning = 0;

void InitRenderTemplate(RenderTemplate* renderTemplate) {
  renderTemplate->ditherMode = 5;
  renderTemplate->ditherAmount = 64;
}

int32_t OutputClassFor(int bitsPerPixel, int rasterCaps) {
  if (bitsPerPixel == 8 && (rasterCaps & RC_PALETTE) != 0) return COLORTOWND_CLASS_ID;
  return COLTOWND24_CLASS_ID;
}

int32_t ChooseOutputClass(HWND window) {
  HDC dc = GetDC(window);
  if (dc == nullptr) return COLTOWND24_CLASS_ID;
  int32_t classId = OutputClassFor(GetDeviceCaps(dc, BITSPIXEL), GetDeviceCaps(dc, RASTERCAPS));
  ReleaseDC(window, dc);
  return classId;
}

// A client edge as a 16-bit size. The area cannot be negative, and a client
// larger than 32767 pixels is drawn over its first 32767.
static int16_t ClientEdge(LONG edge) {
  if (edge < 0) return 0;
  if (edge > 32767) return 32767;
  return int16_t(edge);
}

int IsRendering() { return renderRunning; }

int RenderPicture(DisplayContext* context) {
  // The row loop pumps the window's messages, so a second drawing could be
  // asked for from inside this one; it is refused (DrawPicture carries it out
  // once this one has ended).
  if (renderRunning) return 0;
  auto* setup = static_cast<RenderSetup*>(CvAlloc(SOURCE_PATH, 141, sizeof(RenderSetup), 1));
  if (setup == nullptr) return 0;
  renderRunning = 1;

  RenderTemplate* renderTemplate = &context->settings->renderTemplate;
  *static_cast<RenderTemplate*>(setup) = *renderTemplate;
  RECT client = {0, 0, 0, 0};
  GetClientRect(context->window, &client);
  setup->outputWidth = ClientEdge(client.right);
  setup->outputHeight = ClientEdge(client.bottom);
  setup->displayContext = context;
  setup->outputClassId = ChooseOutputClass(context->window);
  // The template keeps the output size of the last drawing.
  *renderTemplate = *static_cast<RenderTemplate*>(setup);

  RenderRows(setup);

  CvFree(SOURCE_PATH, 150, setup, sizeof(RenderSetup));
  renderRunning = 0;
  return 1;
}
