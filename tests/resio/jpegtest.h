// Shared by the JPEG tests: fixture files in a scratch folder, an environment
// variable set for one test, the temporary folder's contents, and the bytes a
// conversion must give for a file (the library's own decode as PPM or PGM).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/common/testenv.h"
#include "tests/fixtures/jpegwriter.h"

namespace jpegtest {

// The fixture settings for a picture of this size and colour space.
inline fixtures::JpegFile Make(int width, int height, fixtures::JpegColor color = fixtures::JpegColor::Rgb) {
  fixtures::JpegFile f;
  f.width = width;
  f.height = height;
  f.color = color;
  return f;
}

inline std::string Scratch() {
  static std::string dir = lantern_test::MakeScratchDir("jpeg");
  return dir;
}

inline std::string WriteScratch(const std::string& name, const std::string& bytes) {
  std::string path = Scratch() + "/" + name;
  EXPECT_TRUE(lantern_test::WriteFile(path, bytes));
  return path;
}

// Sets (or with nullopt unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The names in a folder (host path).
inline std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  return names;
}

// The PPM or PGM file that the library's decode of `jpeg` makes.
inline std::string ExpectedPpm(const std::string& jpeg) {
  fixtures::DecodedJpeg d = fixtures::DecodeJpeg(jpeg);
  EXPECT_GT(d.width, 0) << "the library cannot decode the fixture";
  std::string header = (d.components == 1 ? "P5\n" : "P6\n") + std::to_string(d.width) + " " +
                       std::to_string(d.height) + "\n255\n";
  return header + std::string(d.samples.begin(), d.samples.end());
}

}  // namespace jpegtest
