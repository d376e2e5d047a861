// ReadListFile on arbitrary bytes: every line becomes an entry or is passed
// over, and nothing reads or writes outside its buffers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "lantern/src/filelist.h"
#include "platform/win.h"

// Rewrites one temporary file with each input, has ReadListFile parse it, then checks the entries
// in the shared fileList and drains them so the next input starts with an empty list.
static std::string ScratchFile() {
  setenv("LANTERN_HOST", "headless", 0);
  const char* base = std::getenv("TMPDIR");
  std::string name = std::string(base && *base ? base : "/tmp") + "/listfile-fuzz-XXXXXX";
  int fd = mkstemp(name.data());
  if (fd < 0) std::abort();
  close(fd);
  // Static because the exit handler captures nothing and runs after this function has returned.
  static std::string removeAtExit;
  removeAtExit = name;
  std::atexit([] { std::remove(removeAtExit.c_str()); });
  return name;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = ScratchFile();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  // An empty input still tests an empty file, since "wb" has already truncated the previous one.
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);

  ReadListFile(nullptr, path.c_str());
  // The node with a null successor is the list's end marker, not an entry, so it is never cast.
  for (CvNode* n = fileList.head; n->successor; n = n->successor) {
    const FileEntry* entry = reinterpret_cast<const FileEntry*>(n);
    if (std::strlen(entry->name) > FILE_ENTRY_NAME_MAX) std::abort();
  }
  while (CvNode* n = CvRemHead(&fileList)) win::HeapFree(win::GetProcessHeap(), 0, n);
  return 0;
}
