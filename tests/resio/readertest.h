// Shared by the reader tests: files written to scratch folders, readers run
// on them, pixels read back through readPixel only.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "corvokit/corvokit.h"
#include "platform/win.h"
#include "resio/pictops.h"
#include "tests/common/testenv.h"

namespace readertest {

struct Rgb {
  int red, green, blue;
  bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}
inline Rgb FromHex(uint32_t rgb) { return {int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)}; }

inline std::string WriteScratch(const std::string& bytes, const std::string& name = "picture") {
  static std::string dir = lantern_test::MakeScratchDir("readers");
  std::string path = dir + "/" + name;
  EXPECT_TRUE(lantern_test::WriteFile(path, bytes));
  return path;
}

using Reader = int (*)(FILE*, Picture*);

// Runs `reader` on the bytes. The loaded picture (release with FreePicture),
// or null after checking that the failed reader left nothing allocated.
inline Picture* ReadWith(Reader reader, const std::string& bytes) {
  std::string path = WriteScratch(bytes);
  FILE* f = std::fopen(path.c_str(), "rb");
  EXPECT_NE(f, nullptr);
  if (f == nullptr) return nullptr;
  size_t before = CvLiveBlocks();
  auto* p = static_cast<Picture*>(CvAlloc("readertest", __LINE__, sizeof(Picture), 1));
  int ok = reader(f, p);
  std::fclose(f);
  if (ok) return p;
  EXPECT_EQ(p->palette, nullptr);
  EXPECT_EQ(p->rgbBuffer, nullptr);
  EXPECT_EQ(p->pixels, nullptr);
  EXPECT_EQ(p->planes.plane[0], nullptr);
  CvFree("readertest", __LINE__, p, sizeof(Picture));
  EXPECT_EQ(CvLiveBlocks(), before) << "a failed read left blocks behind";
  return nullptr;
}

inline Rgb At(Picture* p, int x, int y, int* result = nullptr) {
  PixelRGB out{};
  int r = p->readPixel(&out, p, x, y);
  if (result) *result = r;
  return {out.red, out.green, out.blue};
}

// Every pixel of the picture, top row first.
inline std::vector<Rgb> AllPixels(Picture* p) {
  std::vector<Rgb> v;
  for (int y = 0; y < p->height; y++)
    for (int x = 0; x < p->width; x++) v.push_back(At(p, x, y));
  return v;
}

// Every shorter prefix of a good file fails, and leaves nothing behind.
inline void ExpectEveryPrefixFails(Reader reader, const std::string& bytes) {
  for (size_t n = 0; n < bytes.size(); n++) {
    Picture* p = ReadWith(reader, bytes.substr(0, n));
    EXPECT_EQ(p, nullptr) << "prefix of " << n << " bytes loaded";
    FreePicture(p);
  }
}

}  // namespace readertest
