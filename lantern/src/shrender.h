// Render setup: the per-drawing RenderSetup made from the render-setup
// template, the choice of the output class, and RenderPicture, which draws
// the current picture row by row through a render-output object.
#pragma once

#include <cstdint>

#include "platform/win.h"

struct DisplayContext;

// The render-setup template kept in DisplaySettings; it is also the leading
// part of every RenderSetup.
struct RenderTemplate {
  uint8_t ditherMode;    // kind of dither of the output classes; 0 none, 5 ordered / noise
  uint8_t ditherAmount;  // dither strength, 0 to 255
  int16_t outputWidth;   // size of the area to draw, in window pixels
  int16_t outputHeight;
};

// One per drawing, zero-filled from the object runtime, freed when the
// drawing ends. Starts as a copy of the template.
struct RenderSetup : RenderTemplate {
  DisplayContext* displayContext;  // the main window's drawing state
  int32_t outputClassId;           // ColorToWnd (157) or ColToWnd24 (163)
};

constexpr int32_t COLORTOWND_CLASS_ID = 157;
constexpr int32_t COLTOWND24_CLASS_ID = 163;

// The template's defaults: ordered dither (5) of strength 64.
void InitRenderTemplate(RenderTemplate* renderTemplate);

// The output class for a display: ColorToWnd on an 8-bit palette device,
// ColToWnd24 on every other one.
int32_t OutputClassFor(int bitsPerPixel, int rasterCaps);
// The same, asked of the window's device context.
int32_t ChooseOutputClass(win::HWND window);

// Draws currentPicture over the whole client area of the context's window.
// 1 when the drawing ran (finished, stopped or ended by a failure of the row
// loop), 0 when no RenderSetup could be had or a drawing is already running.
int RenderPicture(DisplayContext* context);

// 1 while RenderPicture is running (its message pump lets the window
// procedure run between rows).
int IsRendering();
