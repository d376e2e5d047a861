// Fuzz target of the PPM and PGM reader.
#include "fuzz/reader_fuzz.h"
#include "resio/loadppm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  reader_fuzz::Run(ReadPpm, FreeRgbBuffer, data, size);
  return 0;
}
