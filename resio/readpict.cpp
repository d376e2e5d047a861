// readpict: the IFF chunk reader and the ILBM chunk handling.
#include "resio/readpict.h"

#include <climits>
#include <cstring>

#include "resio/pictops.h"
#include "support/support.h"

// --- Chunk reader ------------------------------------------------------------------

int32_t IffOpenFile(FILE* file, IffContext* context, IlbmState* state) {
  std::memset(context, 0, sizeof *context);
  context->state = state;
  context->file = file;
  if (std::fseek(file, 0, SEEK_END) != 0) return IFF_READ_ERROR;
  long size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) return IFF_READ_ERROR;
  if (size < 8) return IFF_NOT_IFF;
  // Offsets are 32-bit and a chunk size never exceeds 2^31 - 1, so nothing
  // past that offset can belong to the file's chunk.
  context->bound = size > INT32_MAX ? INT32_MAX : int32_t(size);
  return IFF_OK;
}

int32_t IffOpenGroup(IffContext* parent, IffContext* context) {
  std::memset(context, 0, sizeof *context);
  context->parent = parent;
  context->state = parent->state;
  context->file = parent->file;
  context->position = parent->position;
  int64_t bound = int64_t(parent->position) + parent->chunkSize - parent->chunkRead;
  if (bound > parent->bound || (bound & 1)) return IFF_MALFORMED;
  context->bound = int32_t(bound);
  return IFF_OK;
}

int32_t IffCloseGroup(IffContext* context) {
  IffContext* parent = context->parent;
  if (parent) {
    parent->chunkRead += context->position - parent->position;
    parent->position = context->position;
  }
  return IFF_OK;
}

int32_t IffSkip(IffContext* context, int32_t count) {
  if (count > 0) {
    if (std::fseek(context->file, count, SEEK_CUR) != 0) return IFF_MALFORMED;
    context->position += count;
  }
  return IFF_OK;
}

int32_t IffReadBytes(IffContext* context, void* buffer, int32_t count) {
  if (count < 0) return IFF_CLIENT_ERROR;
  if (count > context->chunkSize - context->chunkRead) return IFF_SHORT_CHUNK;
  if (count == 0) return IFF_OK;
  if (std::fread(buffer, 1, size_t(count), context->file) != size_t(count)) return IFF_READ_ERROR;
  context->position += count;
  context->chunkRead += count;
  return IFF_OK;
}

int32_t IffNextChunk(IffContext* context) {
  // What is left of the current chunk, pad byte included. Sizes were checked
  // against the bound when the chunk was entered, so this cannot overflow.
  int64_t rest = int64_t(context->chunkSize) + (context->chunkSize & 1) - context->chunkRead;
  if (rest > 0) {
    int32_t s = IffSkip(context, int32_t(rest));
    if (s != IFF_OK) return s;
  }
  context->chunkId = IFF_MALFORMED;
  context->subtype = 0;
  context->chunkRead = 0;

  int32_t left = context->bound - context->position;
  if (left == 0) {
    context->chunkSize = 0;
    context->chunkId = IFF_END_OF_GROUP;
    return IFF_END_OF_GROUP;
  }
  if (uint32_t(left) < 8) {  // also a position beyond the bound (a pad byte past it)
    context->chunkSize = left;
    return IFF_MALFORMED;
  }

  uint8_t header[8];
  if (std::fread(header, 1, 8, context->file) != 8) {
    context->chunkId = IFF_READ_ERROR;
    return IFF_READ_ERROR;
  }
  int32_t id;
  uint32_t size;
  std::memcpy(&id, header, 4);
  std::memcpy(&size, header + 4, 4);
  context->chunkSize = int32_t(Swap32(size));

  if (!context->parent && id != ID_CAT && id != ID_FORM && id != ID_LIST) {
    context->chunkId = IFF_NOT_IFF;
    return IFF_NOT_IFF;
  }
  context->position += 8;
  left -= 8;
  if (id == 0 || header[3] >= 0x80) {
    context->chunkId = IFF_MALFORMED;
    return IFF_MALFORMED;
  }
  if (context->chunkSize < 0 || context->chunkSize > left) {
    context->chunkSize = left;
    context->chunkId = IFF_MALFORMED;
    return IFF_MALFORMED;
  }
  context->chunkId = id;
  if (id == ID_CAT || id == ID_FORM || id == ID_PROP || id == ID_LIST) {
    int32_t subtype = 0;
    int32_t s = IffReadBytes(context, &subtype, 4);
    if (s != IFF_OK)
      context->chunkId = s;
    else
      context->subtype = subtype;
  }
  return context->chunkId;
}

int32_t IffNextFormChunk(IffContext* context) {
  int32_t s = IffNextChunk(context);
  if (s == ID_PROP) {
    context->chunkId = IFF_MALFORMED;
    return IFF_MALFORMED;
  }
  return s;
}

int32_t IffReadFile(FILE* file, IlbmState* state) {
  IffContext context;
  int32_t s = IffOpenFile(file, &context, state);
  if (s == IFF_OK) {
    s = IffNextChunk(&context);
    // Only a FORM of type ILBM is read; any other first chunk, a FORM of
    // another type included, is not a picture this reader knows.
    if (s == ID_FORM) s = context.subtype == ID_ILBM ? ReadIlbmForm(&context) : IFF_NOT_IFF;
  }
  IffCloseGroup(&context);
  if (s > 0) s = IFF_NOT_IFF;
  return s;
}

// --- ILBM client ---------------------------------------------------------------------

// The BODY buffer: the first rowBytes bytes are the sink for the rows of
// planes the picture does not keep (the mask), the rest streams the data.
static uint8_t bodyBuffer[IFF_BODY_BUFFER_SIZE];

static int32_t RowBytes(int width) { return ((width + 15) / 16) * 2; }
static int32_t MaxPackedRow(int32_t rowBytes) { return rowBytes + (rowBytes + 127) / 128; }

static int32_t ReadColorMap(IffContext* context, IlbmState* state) {
  int32_t count = context->chunkSize / 3;
  if (count > MAX_CMAP_COLORS) count = MAX_CMAP_COLORS;
  uint8_t rgb[MAX_CMAP_COLORS * 3];
  int32_t s = IffReadBytes(context, rgb, count * 3);
  if (s != IFF_OK) return s;
  for (int32_t i = 0; i < count; i++) {
    state->colors[i].red = rgb[3 * i];
    state->colors[i].green = rgb[3 * i + 1];
    state->colors[i].blue = rgb[3 * i + 2];
    state->colors[i].spare = 0;
  }
  state->colorCount = int16_t(count);
  return IFF_OK;
}

// Checks the BMHD against what the picture and the BODY chunk can hold and
// takes the picture's planes. Everything that would fail later is refused
// here, before any plane memory is taken: a BODY too short for the rows the
// BMHD declares cannot decode, even with every row packed as tightly as
// ByteRun1 allows (two bytes for 128), so it fails at once instead of
// allocating for rows that are not there.
static int32_t PrepareBody(IffContext* context, IlbmState* state) {
  const IlbmHeader* h = &state->bmhd;
  Picture* picture = state->picture;
  if (h->planeCount > MAX_PLANES || h->compression > 1) return IFF_CLIENT_ERROR;
  if (h->width == 0 || h->height == 0 || h->planeCount == 0) return IFF_BAD_FORM;
  if (!FitsInt16(h->width) || !FitsInt16(h->height)) return IFF_CLIENT_ERROR;
  const int32_t rowBytes = RowBytes(h->width);
  if (2 * MaxPackedRow(rowBytes) > IFF_BODY_BUFFER_SIZE) return IFF_CLIENT_ERROR;

  const int64_t rowPlanes = h->planeCount + (h->masking == 1 ? 1 : 0);
  const int64_t leastPerRow = h->compression == 1 ? 2 * ((rowBytes + 127) / 128) : rowBytes;
  if (int64_t(context->chunkSize - context->chunkRead) < int64_t(h->height) * rowPlanes * leastPerRow)
    return IFF_BAD_FORM;

  picture->width = int16_t(h->width);
  picture->height = int16_t(h->height);
  picture->depth = h->planeCount;

  // A HAM picture is expanded in place to three component groups of
  // depth - 2 planes each (see ReadIff); its block is taken large enough for
  // them now, so that the expansion needs no second copy of the picture.
  int storage = h->planeCount;
  const int d = h->planeCount;
  if (state->colorCount > 0 && (state->camg & CAMG_HAM) && d >= 3 && d <= 10 && 3 * (d - 2) > d)
    storage = 3 * (d - 2);
  if (!AllocPlaneSet(&picture->planes, h->width, h->height, storage)) return IFF_CLIENT_ERROR;
  for (int i = d; i < storage; i++) picture->planes.plane[i] = nullptr;
  picture->planes.planeCount = uint8_t(d);
  return IFF_OK;
}

int32_t ReadIlbmForm(IffContext* context) {
  IffContext form;
  int32_t s = IffOpenGroup(context, &form);
  if (s != IFF_OK) return s;
  IlbmState* state = form.state;
  do {
    s = IffNextFormChunk(&form);
    switch (s) {
      case IFF_END_OF_GROUP:
        s = IFF_BAD_FORM;
        break;
      case ID_BMHD:
        state->bmhdFound = 1;
        s = IffReadBytes(&form, &state->bmhd, int32_t(sizeof state->bmhd));
        break;
      case ID_CAMG: {
        state->camgFound = 1;
        uint32_t camg = 0;
        s = IffReadBytes(&form, &camg, 4);
        state->camg = Swap32(camg);
        break;
      }
      case ID_CMAP:
        s = ReadColorMap(&form, state);
        break;
      case ID_BODY: {
        if (!state->bmhdFound) {
          s = IFF_BAD_FORM;
          break;
        }
        IlbmHeader* h = &state->bmhd;
        h->width = Swap16(h->width);
        h->height = Swap16(h->height);
        h->x = int16_t(Swap16(uint16_t(h->x)));
        h->y = int16_t(Swap16(uint16_t(h->y)));
        s = PrepareBody(&form, state);
        if (s == IFF_OK) s = ReadIlbmBody(&form, &state->picture->planes, h, bodyBuffer, IFF_BODY_BUFFER_SIZE);
        if (s == IFF_OK) s = IFF_DONE;
        break;
      }
      default:
        break;  // any other chunk, nested groups included, is skipped by the next step
    }
  } while (s >= 0);
  if (s == IFF_DONE) IffCloseGroup(&form);
  return s;
}

int UnpackRow(const uint8_t** source, int32_t* sourceCount, uint8_t** destination, int32_t rowBytes) {
  const uint8_t* src = *source;
  int32_t left = *sourceCount;
  uint8_t* dst = *destination;
  int32_t owed = rowBytes;
  int result = 0;
  while (owed > 0) {
    if (left <= 0) {
      result = 1;
      break;
    }
    int32_t n = int8_t(*src++);  // the control byte is taken even when its run fails
    left--;
    if (n >= 0) {
      int32_t length = n + 1;
      if (left < length || owed < length) {
        result = 1;
        break;
      }
      std::memcpy(dst, src, size_t(length));
      src += length;
      left -= length;
      dst += length;
      owed -= length;
    } else if (n != -128) {
      int32_t length = 1 - n;
      if (left < 1 || owed < length) {
        result = 1;
        break;
      }
      std::memset(dst, *src, size_t(length));
      src++;
      left--;
      dst += length;
      owed -= length;
    }
  }
  *source = src;
  *sourceCount = left;
  *destination = dst;
  return result;
}

int32_t ReadIlbmBody(IffContext* context, PlaneSet* planeSet, const IlbmHeader* bmhd, uint8_t* buffer,
                     int32_t bufferSize) {
  const int32_t rowBytes = RowBytes(bmhd->width);
  const int32_t maxPacked = MaxPackedRow(rowBytes);
  if (bmhd->compression > 1 || planeSet->bytesPerRow != rowBytes || 2 * maxPacked > bufferSize ||
      bmhd->planeCount > MAX_PLANES)
    return IFF_CLIENT_ERROR;

  int32_t rows = bmhd->height;
  if (rows > planeSet->rows) rows = planeSet->rows;

  // Destinations of one row: the kept planes, then the sink for the rest.
  uint8_t* const sink = buffer;
  const int planeCount = bmhd->planeCount;
  const int rowPlanes = planeCount + (bmhd->masking == 1 ? 1 : 0);
  const int kept = planeCount < planeSet->planeCount ? planeCount : planeSet->planeCount;
  uint8_t* destination[MAX_PLANES + 1];
  for (int p = 0; p < rowPlanes; p++) destination[p] = p < kept ? planeSet->plane[p] : sink;

  uint8_t* const region = buffer + rowBytes;
  const int32_t regionSize = bufferSize - rowBytes;
  const uint8_t* next = region;  // first unconsumed byte
  int32_t available = 0;         // unconsumed bytes from `next`

  for (int32_t y = 0; y < rows; y++) {
    for (int p = 0; p < rowPlanes; p++) {
      if (available < maxPacked) {
        std::memmove(region, next, size_t(available));
        next = region;
        int32_t fill = regionSize - available;
        int32_t chunkLeft = context->chunkSize - context->chunkRead;
        if (fill > chunkLeft) fill = chunkLeft;
        if (fill > 0) {
          int32_t s = IffReadBytes(context, region + available, fill);
          if (s != IFF_OK) return s;
          available += fill;
        }
      }
      uint8_t* row = destination[p];
      if (bmhd->compression == 0) {
        if (available < rowBytes) return IFF_BAD_FORM;
        std::memcpy(row, next, size_t(rowBytes));
        next += rowBytes;
        available -= rowBytes;
      } else {
        if (UnpackRow(&next, &available, &row, rowBytes) != 0) return IFF_BAD_FORM;
      }
      if (p < kept) destination[p] += planeSet->bytesPerRow;  // the sink stays put
    }
  }
  return IFF_OK;
}
