#include "tests/common/testenv.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace lantern_test {
namespace {

fs::path& Root() {
  static fs::path root;
  return root;
}

struct Cleanup {
  ~Cleanup() {
    if (!Root().empty() && std::getenv("LANTERN_KEEP_TEST_FILES") == nullptr) {
      std::error_code ec;
      fs::remove_all(Root(), ec);
    }
  }
};
Cleanup cleanup;

fs::path EnsureRoot() {
  if (Root().empty()) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/lantern-test-XXXXXX";
    std::string buf = pattern;
    if (mkdtemp(buf.data()) == nullptr) std::abort();
    Root() = buf;
  }
  return Root();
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
