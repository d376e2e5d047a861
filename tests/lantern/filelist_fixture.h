// Shared by the tests of the file list and the command line: the names in the
// file list, emptying it without a question, and a fresh current folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lantern/src/filelist.h"
#include "lantern/src/slideshow.h"
#include "platform/testing.h"
#include "platform/win.h"
#include "tests/common/testenv.h"

namespace lantern_test {

inline std::vector<std::string> EntryNames() {
  std::vector<std::string> names;
  for (CvNode* n = fileList.head; n->successor; n = n->successor) names.push_back(reinterpret_cast<FileEntry*>(n)->name);
  return names;
}

inline void EmptyFileList() {
  while (CvNode* n = CvRemHead(&fileList)) win::HeapFree(win::GetProcessHeap(), 0, n);
  currentEntry = nullptr;
}

inline std::vector<std::string> MessageTexts() {
  std::vector<std::string> texts;
  for (const auto& box : win::testing::MessageBoxesShown()) texts.push_back(box.text);
  return texts;
}

// Exactly one box was shown since the last ClearMessageBoxes: `text` with the
// caption "Lantern" and the error icon, without an owner window.
inline void ExpectOneErrorBox(const std::string& text) {
  const auto& boxes = win::testing::MessageBoxesShown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, text);
  EXPECT_EQ(boxes[0].caption, "Lantern");
  EXPECT_EQ(boxes[0].type & 0xF0, win::MB_ICONERROR);
  EXPECT_EQ(boxes[0].owner, nullptr);
}

// Each test runs in a fresh folder of its own with a fresh layer and an empty list.
class InScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    win::testing::ResetLayer();
    win::testing::ClearMessageBoxes();
    EmptyFileList();
    dir_ = MakeScratchDir("files");
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    win::faults::ClearAll();
    EmptyFileList();
    std::filesystem::current_path(previous_);
  }
  // Writes a file under the current folder, making its folders.
  void Put(const std::string& relative, const std::string& bytes) {
    std::filesystem::path p = std::filesystem::path(dir_) / relative;
    std::filesystem::create_directories(p.parent_path());
    ASSERT_TRUE(WriteFile(p.string(), bytes));
  }

  std::string dir_;
  std::filesystem::path previous_;
};

// The smallest file that the picture check takes for a picture.
inline const char* kBmpBytes = "BM";

}  // namespace lantern_test
