// Fuzz target of the PCX reader.
#include "fuzz/reader_fuzz.h"
#include "resio/loadpcx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  reader_fuzz::Run(ReadPcx, FreePcx, data, size);
  return 0;
}
