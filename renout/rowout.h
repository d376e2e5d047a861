// What the two render-output classes share: reading the tags of RO_OPEN and
// RO_ROW, the area fields every output object copies, and the copy of one
// finished row into the window and its off-screen copy.
#pragma once

#include <cstdint>

#include "corvokit/corvokit.h"
#include "cvroot/cvroot.h"
#include "lantern/src/shrender.h"
#include "platform/win.h"

// The area fields at the start of an output object's own part.
struct OutputArea {
  int16_t fullWidth, fullHeight, originX, originY, areaWidth, areaHeight;
  int16_t depth;
  uint32_t areaFlags;
};

// The RO_AREA and RO_SETUP values of an RO_OPEN; false when either is missing.
bool OpenTags(const TagItem* tags, RenderArea** area, RenderSetup** setup);
// Copies the area's fields and sets the depth; the object becomes the area's output object.
void TakeArea(OutputArea* fields, int16_t depth, RenderArea* area, void* object);
// The row index and data of an RO_ROW; false when the data is missing or the
// row is outside an area of `areaHeight` rows.
bool RowTags(const TagItem* tags, int areaHeight, int* y, const uint8_t** records);

// The one-row bitmap of an output object and where its rows go.
struct RowCopy {
  win::HDC referenceDC;  // the context the DIB's colours are taken through
  win::HDC rowDC;
  win::HBITMAP rowBitmap;
  win::HBITMAP savedBitmap;
  win::HDC targetDC;
  win::HDC offscreenDC;  // null when there is no off-screen copy
};
// Sets the row bitmap from the DIB row and copies `width` pixels of it to
// (x, y) of the window and of the off-screen copy.
void CopyRow(const RowCopy& copy, const void* pixels, const void* header, win::UINT usage, int x, int y, int width);

// The handling of one output class: RO_OPEN and RO_ROW, and the release of
// what RO_OPEN took (a no-op when the object holds nothing).
struct OutputHandlers {
  CvResult (*open)(void* object, TagItem* tags);
  CvResult (*row)(void* object, TagItem* tags);
  void (*release)(void* object);
};
// The dispatcher body of an output class: the four render-output messages by
// `handlers`, RO_BEGIN answered with 1; disposal gives back what an object
// still holds (an object disposed of without RO_CLOSE); every other message
// goes to the superclass.
CvResult DispatchOutput(const OutputHandlers& handlers, CvClass* cls, void* object, uint32_t message,
                        void* argument);
