// cvstream: byte streams over a growable memory buffer or a C file.
//
// The bytes go out and come in exactly as given: an object's header and label
// are laid down byte by byte, with no framing of the runtime's own.
#include <cstdio>
#include <cstring>
#include <vector>

#include "corvokit/corvokit.h"

struct CvStream {
  FILE* file = nullptr;        // file streams; null for memory streams
  std::vector<uint8_t> bytes;  // memory streams: everything written
  size_t readPos = 0;          // memory streams: next byte to read
  bool writable = true;
  long budget = -1;            // bytes that may still pass; negative: no limit
};

namespace {

// How many of `count` bytes may pass; the rest fails.
long Allowed(CvStream* s, long count) {
  if (s->budget < 0 || count <= s->budget) return count;
  return s->budget;
}

void Spend(CvStream* s, long count) {
  if (s->budget >= 0) s->budget -= count;
}

int Transfer(const void* buffer, long count, CvStream* s, bool reading) {
  if (!s || count < 0 || (count > 0 && !buffer)) return 0;
  if (!reading && !s->writable) return 0;
  long allowed = Allowed(s, count);
  long done = 0;
  if (s->file) {
    done = reading ? long(std::fread(const_cast<void*>(buffer), 1, size_t(allowed), s->file))
                   : long(std::fwrite(buffer, 1, size_t(allowed), s->file));
  } else if (reading) {
    size_t left = s->bytes.size() - s->readPos;
    done = size_t(allowed) <= left ? allowed : long(left);
    if (done > 0) std::memcpy(const_cast<void*>(buffer), s->bytes.data() + s->readPos, size_t(done));
    s->readPos += size_t(done);
  } else {
    const auto* p = static_cast<const uint8_t*>(buffer);
    s->bytes.insert(s->bytes.end(), p, p + allowed);
    done = allowed;
  }
  Spend(s, done);
  return done == count;
}

}  // namespace

CvStream* CvOpenMemoryStream() { return new CvStream; }

CvStream* CvOpenMemoryReader(const void* data, size_t size) {
  auto* s = new CvStream;
  const auto* p = static_cast<const uint8_t*>(data);
  if (p && size) s->bytes.assign(p, p + size);
  s->writable = false;
  return s;
}

CvStream* CvOpenFileStream(FILE* file) {
  if (!file) return nullptr;
  auto* s = new CvStream;
  s->file = file;
  return s;
}

void CvCloseStream(CvStream* stream) {
  if (stream && stream->file) std::fflush(stream->file);
  delete stream;
}

const uint8_t* CvStreamData(const CvStream* stream, size_t* size) {
  if (!stream || stream->file) {
    if (size) *size = 0;
    return nullptr;
  }
  if (size) *size = stream->bytes.size();
  return stream->bytes.data();
}

void CvStreamFailAfter(CvStream* stream, long bytes) {
  if (stream) stream->budget = bytes < 0 ? -1 : bytes;
}

int CvWrite(const void* buffer, long count, CvStream* stream) { return Transfer(buffer, count, stream, false); }

// 8-bit items have no byte order: they go out as they are.
int CvWriteI8(const void* buffer, long count, CvStream* stream) { return Transfer(buffer, count, stream, false); }

int CvReadI8(void* buffer, long count, CvStream* stream) { return Transfer(buffer, count, stream, true); }
