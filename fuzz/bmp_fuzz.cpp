// Fuzz target of the BMP reader (info and core headers, RLE8).
#include "fuzz/reader_fuzz.h"
#include "resio/loadbmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  reader_fuzz::Run(ReadBmp, FreeBmp, data, size);
  return 0;
}
