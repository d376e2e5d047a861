// readpict: the IFF chunk reader and the ILBM chunk handling.
//
// The chunk reader steps through the chunks of a group keeping exact count of
// sizes and pad bytes and refuses malformed structure. The ILBM client on top
// of it collects BMHD, CAMG and CMAP and decodes the BODY (raw or ByteRun1
// rows, with an optional mask plane) into the picture's planes.
#pragma once

#include <cstdint>
#include <cstdio>

#include "resio/picture.h"

// Status values of the chunk reader: 0 goes on, a positive value is a chunk
// identifier, a negative one ends the read.
constexpr int32_t IFF_OK = 0;
constexpr int32_t IFF_END_OF_GROUP = -1;  // no chunk left in the current group
constexpr int32_t IFF_DONE = -2;          // the BODY was read: the successful end
constexpr int32_t IFF_READ_ERROR = -3;    // read or seek error of the file
constexpr int32_t IFF_NOT_IFF = -4;       // too short, or the first chunk is not a FORM ILBM
constexpr int32_t IFF_CLIENT_ERROR = -6;  // an impossible request (sizes, compression, planes, memory)
constexpr int32_t IFF_BAD_FORM = -7;      // sound IFF, unsound ILBM content
constexpr int32_t IFF_SHORT_CHUNK = -8;   // a read past the end of the current chunk
constexpr int32_t IFF_MALFORMED = -9;     // sizes that do not fit, odd group end, PROP, bad identifier

// A chunk identifier as its four bytes lie in memory, so that identifiers
// read from a file compare as they are stored.
constexpr int32_t IffId(char a, char b, char c, char d) {
  return int32_t(uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
                 uint32_t(uint8_t(d)) << 24);
}
constexpr int32_t ID_FORM = IffId('F', 'O', 'R', 'M');
constexpr int32_t ID_LIST = IffId('L', 'I', 'S', 'T');
constexpr int32_t ID_CAT = IffId('C', 'A', 'T', ' ');
constexpr int32_t ID_PROP = IffId('P', 'R', 'O', 'P');
constexpr int32_t ID_ILBM = IffId('I', 'L', 'B', 'M');
constexpr int32_t ID_BMHD = IffId('B', 'M', 'H', 'D');
constexpr int32_t ID_CAMG = IffId('C', 'A', 'M', 'G');
constexpr int32_t ID_CMAP = IffId('C', 'M', 'A', 'P');
constexpr int32_t ID_BODY = IffId('B', 'O', 'D', 'Y');

// The BMHD chunk as stored (20 bytes); ReadIlbmForm swaps width, height and
// both positions to this machine's order when it meets the BODY.
struct IlbmHeader {
  uint16_t width;
  uint16_t height;
  int16_t x;
  int16_t y;
  uint8_t planeCount;
  uint8_t masking;      // 1: a mask plane follows the picture planes in each BODY row
  uint8_t compression;  // 0 none, 1 ByteRun1
  uint8_t pad;
  uint16_t transparentColor;
  uint8_t xAspect;
  uint8_t yAspect;
  int16_t pageWidth;
  int16_t pageHeight;
};
static_assert(sizeof(IlbmHeader) == 20, "BMHD is 20 bytes");

constexpr uint32_t CAMG_HIRES = 0x8000;
constexpr uint32_t CAMG_HAM = 0x800;
constexpr uint32_t CAMG_HALFBRITE = 0x80;
constexpr uint32_t CAMG_LACE = 0x4;
constexpr int MAX_CMAP_COLORS = 256;

// The ILBM client's state for one read.
struct IlbmState {
  int16_t bmhdFound;
  int16_t colorCount;
  IlbmHeader bmhd;
  PaletteEntry colors[MAX_CMAP_COLORS];
  uint8_t camgFound;
  uint32_t camg;
  Picture* picture;
};

// One context for the file and one for the open FORM.
struct IffContext {
  IffContext* parent;  // null at file level
  IlbmState* state;
  FILE* file;
  int32_t position;   // file offset reached
  int32_t bound;      // file offset where this context ends
  int32_t chunkId;    // identifier of the current chunk, or a negative status
  int32_t chunkSize;  // data size of the current chunk, without header and pad byte
  int32_t subtype;    // type of the current chunk when it is a group
  int32_t chunkRead;  // bytes of the current chunk consumed (the subtype counts)
};

// The BODY buffer's size: rows of up to 508 bytes per plane (4064 pixels).
constexpr int IFF_BODY_BUFFER_SIZE = 1024;

// --- Chunk reader ------------------------------------------------------------------
int32_t IffOpenFile(FILE* file, IffContext* context, IlbmState* state);
int32_t IffOpenGroup(IffContext* parent, IffContext* context);
int32_t IffCloseGroup(IffContext* context);
int32_t IffSkip(IffContext* context, int32_t count);
int32_t IffReadBytes(IffContext* context, void* buffer, int32_t count);
int32_t IffNextChunk(IffContext* context);
int32_t IffNextFormChunk(IffContext* context);
int32_t IffReadFile(FILE* file, IlbmState* state);

// --- ILBM client ---------------------------------------------------------------------
int32_t ReadIlbmForm(IffContext* context);
int32_t ReadIlbmBody(IffContext* context, PlaneSet* planeSet, const IlbmHeader* bmhd, uint8_t* buffer,
                     int32_t bufferSize);
// ByteRun1: fills exactly rowBytes bytes at *destination from at most
// *sourceCount bytes at *source. 0 on success, 1 on error; in both cases the
// source (with its count) and the destination are handed back advanced by
// what was done.
int UnpackRow(const uint8_t** source, int32_t* sourceCount, uint8_t** destination, int32_t rowBytes);
