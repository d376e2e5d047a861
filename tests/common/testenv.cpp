#include "tests/common/testenv.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace lantern_test {
namespace {

// The scratch folder of this process. It is made by mkdtemp, named
// "lantern-test-XXXXXX", and never destroyed before the removal at exit runs:
// the removal is registered with atexit right after the folder is made.
fs::path* root = nullptr;
pid_t rootOwner = 0;  // a forked child (a death test) must not remove its parent's folder

void RemoveRootAtExit() {
  if (root == nullptr || getpid() != rootOwner || std::getenv("LANTERN_KEEP_TEST_FILES") != nullptr) return;
  // Remove nothing but a folder this process made itself.
  const std::string name = root->filename().string();
  if (!root->is_absolute() || name.rfind("lantern-test-", 0) != 0 || name.size() != 19) return;
  std::error_code ec;
  fs::remove_all(*root, ec);
}

fs::path EnsureRoot() {
  if (root == nullptr) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/lantern-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root = new fs::path(fs::absolute(pattern));
    rootOwner = getpid();
    std::atexit(RemoveRootAtExit);
  }
  return *root;
}

}  // namespace

void SetUpProcessEnvironment() {
  fs::path root = EnsureRoot();
  fs::create_directories(root / "config");
  fs::create_directories(root / "tmp");
  setenv("LANTERN_CONFIG_DIR", (root / "config").c_str(), 1);
  setenv("TMPDIR", (root / "tmp").c_str(), 1);
  setenv("LANTERN_HOST", "headless", 1);
}

std::string MakeScratchDir(const std::string& hint) {
  static int counter = 0;
  fs::path dir = EnsureRoot() / (hint + "-" + std::to_string(++counter));
  fs::create_directories(dir);
  return dir.string();
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string TempDir() { return (EnsureRoot() / "tmp").string(); }

}  // namespace lantern_test
