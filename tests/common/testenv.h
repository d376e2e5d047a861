// Helpers shared by the tests: an isolated environment and scratch folders.
#pragma once

#include <string>

namespace lantern_test {

// Sets LANTERN_CONFIG_DIR to a fresh folder, LANTERN_HOST to headless and
// TMPDIR to a fresh folder, all under one scratch folder of this process.
void SetUpProcessEnvironment();

// A new empty folder under the process's scratch folder; removed at exit.
std::string MakeScratchDir(const std::string& hint);

// Writes `bytes` to `path` (host path); false on failure.
bool WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// The folder of the process's temporary files (TMPDIR as set above).
std::string TempDir();

}  // namespace lantern_test
