// The render driver's row loop: the row buffer, the RenderArea, one
// render-output object per drawing, and the message pump between rows that
// lets the space key stop a drawing.
#pragma once

#include <cstdint>

#include "lantern/src/shrender.h"
#include "platform/win.h"

// 0 at the start of every drawing; 1 once a stop has been asked for.
extern int32_t renderInterrupt;

// Asks the drawing in progress to stop after the row it is drawing.
void RequestRenderStop();

// Draws setup->outputWidth x setup->outputHeight window pixels through an
// object of setup->outputClassId, one row at a time from the top. Returns 1
// when the rows ran (finished or stopped), 0 when the row buffer, the output
// object or its opening failed; then nothing was drawn and nothing is kept.
int RenderRows(RenderSetup* setup);

// Dispatches the queued messages of `window` until none is left or a stop
// has been asked for. Messages of other windows stay queued.
void PumpWindowMessages(win::HWND window);
