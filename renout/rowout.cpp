// What the two render-output classes share.
#include "renout/rowout.h"

using namespace win;

// Carries messages to an output class's handlers and holds the steps they have in common.
// DispatchOutput calls the open handler, which reads its tags through OpenTags and copies the area
// with TakeArea; the row handler then checks its tags with RowTags and ends in CopyRow. The tag
// readers write their results only when they return true.
bool OpenTags(const TagItem* tags, RenderArea** area, RenderSetup** setup) {
  CvWord areaWord = 0, setupWord = 0;
  TagVal(tags, RO_AREA, &areaWord);
  TagVal(tags, RO_SETUP, &setupWord);
  if (areaWord == 0 || setupWord == 0) return false;
  *area = reinterpret_cast<RenderArea*>(areaWord);
  *setup = reinterpret_cast<RenderSetup*>(setupWord);
  return true;
}

void TakeArea(OutputArea* fields, int16_t depth, RenderArea* area, void* object) {
  fields->fullWidth = area->fullWidth;
  fields->fullHeight = area->fullHeight;
  fields->originX = area->originX;
  fields->originY = area->originY;
  fields->areaWidth = area->areaWidth;
  fields->areaHeight = area->areaHeight;
  fields->areaFlags = area->areaFlags;
  fields->depth = depth;
  // Links the area back to the object that draws it.
  area->outputObject = object;
}

bool RowTags(const TagItem* tags, int areaHeight, int* y, const uint8_t** records) {
  CvWord indexWord = 0, dataWord = 0;
  TagVal(tags, RO_ROWINDEX, &indexWord);
  TagVal(tags, RO_ROWDATA, &dataWord);
  // An area of 5 rows accepts indices 0 to 4; a height of zero or less refuses every row.
  if (dataWord == 0 || indexWord >= CvWord(areaHeight > 0 ? areaHeight : 0)) return false;
  *y = int(indexWord);
  *records = reinterpret_cast<const uint8_t*>(dataWord);
  return true;
}

void CopyRow(const RowCopy& copy, const void* pixels, const void* header, UINT usage, int x, int y, int width) {
  // The bitmap is taken out of its context while its pixels are set.
  SelectObject(copy.rowDC, copy.savedBitmap);
  // SetDIBits requires that the bitmap is not selected into a context.
  SetDIBits(copy.referenceDC, copy.rowBitmap, 0, 1, pixels, static_cast<const BITMAPINFO*>(header), usage);
  // BitBlt can read the row only once the bitmap is selected again, and the release code expects
  // to find it selected.
  SelectObject(copy.rowDC, copy.rowBitmap);
  BitBlt(copy.targetDC, x, y, width, 1, copy.rowDC, 0, 0, SRCCOPY);
  if (copy.offscreenDC != nullptr) BitBlt(copy.offscreenDC, x, y, width, 1, copy.rowDC, 0, 0, SRCCOPY);
}

CvResult DispatchOutput(const OutputHandlers& handlers, CvClass* cls, void* object, uint32_t message,
                        void* argument) {
  auto* tags = static_cast<TagItem*>(argument);
  switch (message) {
    case RO_OPEN:
      return handlers.open(object, tags);
    case RO_BEGIN:
      return 1;
    case RO_ROW:
      return handlers.row(object, tags);
    case RO_CLOSE:
      handlers.release(object);
      return 1;
    case MSG_DISPOSE:
      // Runs before the superclass handles the disposal, while the object's fields can still be
      // read.
      handlers.release(object);
      return CvInherit(cls, object, message, argument);
    default:
      return CvInherit(cls, object, message, argument);
  }
}
