// Faults on purpose: the layer can be told to fail the n-th call of a kind,
// so that tests walk the failure paths of the program.
#pragma once

namespace win::faults {

enum class Kind {
  Heap,            // HeapAlloc
  GlobalMemory,    // GlobalAlloc
  RegisterClass,   // RegisterClassA
  CreateWindow,    // CreateWindowExA
  CreatePalette,   // CreatePalette
  CreateDC,        // CreateCompatibleDC and GetDC
  CreateBitmap,    // CreateCompatibleBitmap
  ProfileWrite,    // writing the new file of WritePrivateProfileStringA
};

// The n-th call of `kind` from now fails (1 = the next one); 0 clears.
void FailNth(Kind kind, long n);
// The n-th call of `kind` from now and every later one fail; 0 clears.
void FailFrom(Kind kind, long n);
void ClearAll();
// Asked by the layer itself at each call of a kind: true when this call must fail.
bool ShouldFail(Kind kind);

}  // namespace win::faults
