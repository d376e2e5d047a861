// Window fit and drawing.
#include "lantern/src/drawpict.h"

#include "lantern/src/shrender.h"
#include "renio/winsurf.h"

using namespace win;

DibImage* currentDib = nullptr;
HWND infoWindow = nullptr;

// The reduced size that FitWindow last applied, 0 x 0 for none. While it is unchanged FitWindow
// does nothing, so a window the user has resized is left alone until the size changes or
// ResetWindowFit is called.
static int32_t fittedWidth = 0;
static int32_t fittedHeight = 0;
// These two flags handle calls that arrive while a drawing runs, since its message pump can
// dispatch a message that asks for another one.
static int drawingInProgress = 0;
static int redrawRequested = 0;

// Callers must have checked currentPicture. The division drops incomplete blocks, as the sampling
// does: a width of 641 at divisor 2 gives 320.
static void ReducedSize(int32_t* width, int32_t* height) {
  int32_t n = SizeDivisor();
  *width = currentPicture->width / n;
  *height = currentPicture->height / n;
}

static const UINT FIT_FLAGS = SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW;

void ResetWindowFit() {
  fittedWidth = 0;
  fittedHeight = 0;
}

void FitWindow(HWND window) {
  if (currentPicture == nullptr) return;
  int32_t w, h;
  ReducedSize(&w, &h);
  if (w == fittedWidth && h == fittedHeight) return;
  // The size is recorded before the window is moved, because SetWindowPos sends its size messages
  // before it returns; a nested call for the same size then ends at the test above.
  fittedWidth = w;
  fittedHeight = h;

  int minWidth = GetSystemMetrics(SM_CXMIN);
  int outerWidth = w + 2 * GetSystemMetrics(SM_CXBORDER);
  int outerHeight = h + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYBORDER) + GetSystemMetrics(SM_CYMENU);
  if (outerWidth < minWidth) outerWidth = minWidth;
  SetWindowPos(window, nullptr, 0, 0, outerWidth, outerHeight, FIT_FLAGS);

  // The first size was only an estimate from system metrics. The real frame height is the outer
  // height less the client height: with 250 outside, 195 inside and a picture of 200, the frame
  // takes 55 and the second call asks for 255.
  RECT outer = {0, 0, 0, 0}, client = {0, 0, 0, 0};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  // A client area one row short of the picture counts as fitted.
  if (client.bottom + 1 == h) return;
  // Otherwise measure the frame as it really is.
  outerHeight = (outer.bottom - outer.top - client.bottom) + h;
  outerWidth = w < minWidth ? minWidth : w;
  SetWindowPos(window, nullptr, 0, 0, outerWidth, outerHeight, FIT_FLAGS);
}

void CheckWindowFit(HWND window) {
  if (currentPicture == nullptr) return;
  int32_t w, h;
  ReducedSize(&w, &h);
  RECT client = {0, 0, 0, 0};
  GetClientRect(window, &client);
  if (client.right != w || client.bottom != h) FitWindow(window);
}

// Takes the window palette out of every context that holds it, so that it
// can be deleted.
static void DeselectWindowPalette(DisplayContext* context) {
  // The stock palette takes the place of the old one, as a context always has some palette
  // selected.
  HPALETTE stock = static_cast<HPALETTE>(GetDefaultPalette());
  if (context->offscreenDC != nullptr) SelectPalette(context->offscreenDC, stock, FALSE);
  HDC dc = GetDC(context->window);
  if (dc != nullptr) {
    SelectPalette(dc, stock, FALSE);
    ReleaseDC(context->window, dc);
  }
}

// Replaces the palette of windowSurface, either with the colour table of currentDib or with a
// fixed colour cube. It only creates the palette; SelectWindowPalette must follow to put it to
// use.
void BuildWindowPalette(DisplayContext* context, int fromDib) {
  if (windowSurface == nullptr) return;
  if (windowSurface->windowPalette != nullptr) {
    DeselectWindowPalette(context);
    DeleteObject(windowSurface->windowPalette);
    windowSurface->windowPalette = nullptr;
  }
  // LOGPALETTE declares a single entry, so the 255 that follow it directly in memory complete the
  // 256 that CreatePalette reads.
  struct {
    LOGPALETTE header;
    PALETTEENTRY more[255];
  } logical;
  logical.header.palVersion = 0x300;
  logical.header.palNumEntries = 256;
  PALETTEENTRY* entries = logical.header.palPalEntry;
  if (fromDib && currentDib != nullptr) {
    const uint8_t* table = currentDib->headerBlock + DIB_HEADER_BYTES;
    // The DIB table stores blue, green, red, while a PALETTEENTRY starts with red, so the outer
    // two change places.
    for (int i = 0; i < 256; ++i) {
      entries[i].peRed = table[4 * i + 2];
      entries[i].peGreen = table[4 * i + 1];
      entries[i].peBlue = table[4 * i + 0];
      entries[i].peFlags = 0;
    }
  } else {
    // Eight reds, eight greens and four blues fill exactly 256 entries. For r = 7, g = 3, b = 2
    // the index is 224 + 12 + 2 = 238, and the colour is 255, 109, 170.
    for (int r = 0; r < 8; ++r) {
      for (int g = 0; g < 8; ++g) {
        for (int b = 0; b < 4; ++b) {
          PALETTEENTRY* entry = &entries[r * 32 + g * 4 + b];
          entry->peRed = BYTE(r * 255 / 7);
          entry->peGreen = BYTE(g * 255 / 7);
          entry->peBlue = BYTE(b * 85);
          entry->peFlags = 0;
        }
      }
    }
  }
  windowSurface->windowPalette = CreatePalette(&logical.header);
}

void SelectWindowPalette(DisplayContext* context) {
  // The context stays in windowDC after the return, even when there is no palette to select, and
  // DrawOnce releases it at the end of the drawing.
  context->windowDC = GetDC(context->window);
  HPALETTE palette = WindowPalette();
  if (palette == nullptr) return;
  if (context->windowDC != nullptr) {
    SelectPalette(context->windowDC, palette, FALSE);
    RealizePalette(context->windowDC);
  }
  if (context->offscreenDC != nullptr) {
    SelectPalette(context->offscreenDC, palette, FALSE);
    RealizePalette(context->offscreenDC);
  }
}

int CreateOffscreen(DisplayContext* context) {
  if (context->offscreenDC != nullptr) DestroyOffscreen(context);
  HDC dc = GetDC(context->window);
  if (dc == nullptr) return 0;
  HDC memory = CreateCompatibleDC(dc);
  if (memory == nullptr) {
    ReleaseDC(context->window, dc);
    return 0;
  }
  int width = context->settings->clientWidth;
  int height = context->settings->clientHeight;
  // The bitmap is made compatible with the window's context, not with the memory context, which at
  // this point holds a monochrome bitmap and would produce another one.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  if (bitmap == nullptr) {
    DeleteDC(memory);
    context->offscreenDC = nullptr;
    ReleaseDC(context->window, dc);
    return 0;
  }
  context->offscreenDC = memory;
  context->offscreenBitmap = bitmap;
  // The bitmap that was selected before is kept because DestroyOffscreen has to put it back before
  // it can delete ours.
  context->previousBitmap = static_cast<HBITMAP>(SelectObject(memory, bitmap));
  RECT rect = {0, 0, width, height};
  // The light grey stock brush is the same 192 grey that the sampling uses for pixels beyond the
  // picture.
  FillRect(memory, &rect, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  ReleaseDC(context->window, dc);
  return 1;
}

void DestroyOffscreen(DisplayContext* context) {
  if (context->offscreenDC != nullptr) {
    // The order matters: a bitmap can't be deleted while it is selected into a context, so the old
    // one goes back in first.
    SelectObject(context->offscreenDC, context->previousBitmap);
    DeleteObject(context->offscreenBitmap);
    DeleteDC(context->offscreenDC);
  }
  context->offscreenDC = nullptr;
  context->offscreenBitmap = nullptr;
  context->previousBitmap = nullptr;
}

void ShowOffscreen(DisplayContext* context) {
  if (context->offscreenDC == nullptr || context->windowDC == nullptr) return;
  BitBlt(context->windowDC, 0, 0, context->settings->clientWidth, context->settings->clientHeight,
         context->offscreenDC, 0, 0, SRCCOPY);
}

// The DIB path: the picture's own palette and the platform's copy or stretch.
static void DrawDib(DisplayContext* context, HCURSOR previousCursor) {
  // The previous DIB goes first, so two are never held at once. If the conversion fails,
  // currentDib is null and windowDC is still null, which leaves DrawOnce nothing to release.
  FreeDib(currentDib);
  currentDib = PictureToDib(context->window, currentPicture);
  if (currentDib == nullptr) {
    SetCursor(previousCursor);
    MessageBoxA(context->window, "Error in conversion", "Lantern", MB_OK | MB_ICONERROR);
    return;
  }
  // The palette is built from the new currentDib, and the selection after it also fetches the
  // windowDC that the copying below needs.
  BuildWindowPalette(context, 1);
  SelectWindowPalette(context);
  const auto* info = reinterpret_cast<const BITMAPINFO*>(currentDib->headerBlock);
  int width = info->bmiHeader.biWidth;
  int height = info->bmiHeader.biHeight;
  const RenderTemplate& area = context->settings->renderTemplate;
  if (SizeDivisor() == 1) {
    if (context->windowDC != nullptr) {
      SetDIBitsToDevice(context->windowDC, 0, 0, DWORD(width), DWORD(height), 0, 0, 0, UINT(height),
                        currentDib->pixels, info, DIB_RGB_COLORS);
    }
  } else if (context->windowDC != nullptr) {
    // COLORONCOLOR simply drops surplus rows and columns. The default mode would combine the bits
    // of neighbouring pixels, which gives false colours.
    SetStretchBltMode(context->windowDC, COLORONCOLOR);
    StretchDIBits(context->windowDC, 0, 0, area.outputWidth, area.outputHeight, 0, 0, width, height,
                  currentDib->pixels, info, DIB_RGB_COLORS, SRCCOPY);
  }
  if (context->offscreenDC != nullptr) {
    SetStretchBltMode(context->offscreenDC, COLORONCOLOR);
    StretchDIBits(context->offscreenDC, 0, 0, area.outputWidth, area.outputHeight, 0, 0, width, height,
                  currentDib->pixels, info, DIB_RGB_COLORS, SRCCOPY);
  }
}

static void DrawOnce(DisplayContext* context) {
  // Whatever windowDC holds now was handed in by the paint handling and is
  // not ours to give back.
  context->windowDC = nullptr;
  HCURSOR previousCursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  if (infoWindow != nullptr) SendMessageA(infoWindow, WM_USER, 0, 0);
  // The DIB path shows the picture through its own palette, so it is taken
  // only by 8-bit pictures that have one: an 8-plane HAM picture keeps its
  // depth of 8 but is direct colour without a palette, and would show black.
  const Picture* picture = currentPicture;
  bool indexed8 = picture->depth == 8 && picture->palette != nullptr && picture->paletteCount > 0;
  if (paletteDisplay && indexed8) {
    DrawDib(context, previousCursor);
  } else {
    // A DIB left from an earlier drawing does not belong to this path and is released before the
    // palette is rebuilt.
    if (currentDib != nullptr) {
      FreeDib(currentDib);
      currentDib = nullptr;
    }
    BuildWindowPalette(context, 0);
    SelectWindowPalette(context);
    // The pump of the render driver may hand a paint context into windowDC;
    // the context taken here is the one to give back.
    HDC taken = context->windowDC;
    RenderPicture(context);
    context->windowDC = taken;
  }
  SetCursor(previousCursor);
  // Gives back the context that SelectWindowPalette took for this drawing.
  if (context->windowDC != nullptr) {
    ReleaseDC(context->window, context->windowDC);
    context->windowDC = nullptr;
  }
}

int IsDrawing() { return drawingInProgress || IsRendering(); }

void DrawPicture(DisplayContext* context) {
  if (currentPicture == nullptr) return;
  // A nested call only leaves a request; the outer call draws again once its current pass has
  // ended. Several requests during one pass lead to a single redraw.
  if (IsDrawing()) {
    redrawRequested = 1;
    return;
  }
  drawingInProgress = 1;
  do {
    // Cleared before the pass, not after it, so that a request made during the drawing is still
    // seen by the loop condition. That condition tests the picture again because a dispatched
    // message may have removed it.
    redrawRequested = 0;
    DrawOnce(context);
  } while (redrawRequested && currentPicture != nullptr);
  drawingInProgress = 0;
}
