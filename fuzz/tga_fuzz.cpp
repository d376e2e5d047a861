// Fuzz target of the Targa reader.
#include "fuzz/reader_fuzz.h"
#include "resio/loadtga.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  reader_fuzz::Run(ReadTga, FreeTga, data, size);
  return 0;
}
