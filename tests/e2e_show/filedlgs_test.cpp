// The file dialogs' commands called directly: the folders they remember and
// start in, and List > Save's failures, which a script cannot bring about.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "lantern/src/filedlgs.h"
#include "lantern/src/filelist.h"
#include "platform/testing.h"
#include "platform/win.h"
#include "tests/lantern/filelist_fixture.h"

using namespace win;

namespace {

std::string Remembered(const char* key) {
  char value[300] = "";
  GetPrivateProfileStringA("Paths", key, "(none)", value, sizeof value, "lantern.ini");
  return value;
}

class FileDialogsTest : public lantern_test::InScratchFolder {
 protected:
  void SetUp() override {
    InScratchFolder::SetUp();
    WritePrivateProfileStringA("Paths", nullptr, nullptr, "lantern.ini");  // forget the folders
  }
  // Every file of the scratch folder.
  size_t FileCount() const {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) n += e.is_regular_file() ? 1 : 0;
    return n;
  }
};

TEST_F(FileDialogsTest, RememberDirectoryKeepsTheFolderOfTheResult) {
  struct Case {
    const char* result;
    size_t length;  // with the NULs of a multiple selection
    bool multiple;
    std::string folder;
  };
  const Case cases[] = {
      {"C:\\pictures\\sun.bmp", 19, false, "C:\\pictures"},
      {"\\tmp\\sun.bmp", 12, false, "\\tmp"},
      {"pictures/sun.bmp", 16, false, "pictures"},  // both separators count
      {"C:\\sun.bmp", 10, false, "C:"},             // a drive's root gives the drive
      {"C:sun.bmp", 9, false, "C"},
      {"sun.bmp", 7, false, "sun.bmp"},
      {"C:\\my pictures\\sun and moon.bmp", 31, false, "C:\\my pictures"},  // blanks are part of the names
      {"C:\\my pictures\0a.bmp\0b.bmp\0", 27, true, "C:\\my pictures"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    std::string result(c.result, c.length);
    result.push_back('\0');
    RememberDirectory("Images", result.c_str(), c.multiple);
    EXPECT_EQ(Remembered("Images"), c.folder);
  }
  // At most 255 characters are kept.
  std::string longFolder = "C:\\" + std::string(300, 'f');
  RememberDirectory("FileLists", (longFolder + "\\x.lst").c_str(), false);
  EXPECT_EQ(Remembered("FileLists"), longFolder.substr(0, 255));
}

// Each dialog starts in the folder lantern.ini remembers for it: Images for
// Open and Add, FileLists for Save.
TEST_F(FileDialogsTest, DialogsStartInTheirRememberedFolders) {
  std::filesystem::create_directories(dir_ + "/pictures");
  std::filesystem::create_directories(dir_ + "/lists");
  WritePrivateProfileStringA("Paths", "Images", (dir_ + "/pictures").c_str(), "lantern.ini");
  WritePrivateProfileStringA("Paths", "FileLists", (dir_ + "/lists").c_str(), "lantern.ini");
  ASSERT_TRUE(lantern_test::WriteFile(dir_ + "/one.bmp", lantern_test::kBmpBytes));
  AddFileEntry(nullptr, "one.bmp");

  for (int i = 0; i < 3; i++) win::testing::QueueFileDialogCancel();
  EXPECT_EQ(OpenPictureDialog(nullptr), 0);
  EXPECT_EQ(AddFilesDialog(nullptr), 0);
  EXPECT_EQ(SaveFileList(nullptr), 0);
  const auto& shown = win::testing::FileDialogsShown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].request.title, "Open File");
  EXPECT_EQ(shown[0].request.initialDir, dir_ + "/pictures");
  EXPECT_FALSE(shown[0].request.multiSelect);
  EXPECT_EQ(shown[1].request.title, "Add File");
  EXPECT_EQ(shown[1].request.initialDir, dir_ + "/pictures");
  EXPECT_TRUE(shown[1].request.multiSelect);
  EXPECT_EQ(shown[1].request.filters.size(), 4u);
  EXPECT_EQ(shown[2].request.title, "Save File List");
  EXPECT_EQ(shown[2].request.initialDir, dir_ + "/lists");
  EXPECT_TRUE(shown[2].request.overwritePrompt);
  EXPECT_EQ(shown[2].request.filters.size(), 2u);
  // Cancelled dialogs remember nothing.
  EXPECT_EQ(Remembered("Images"), dir_ + "/pictures");
  EXPECT_EQ(Remembered("FileLists"), dir_ + "/lists");
  EXPECT_TRUE(win::testing::MessageBoxesShown().empty());
}

TEST_F(FileDialogsTest, SavingAnEmptyListWritesAnEmptyFile) {
  ASSERT_TRUE(lantern_test::WriteFile(dir_ + "/empty.lst", "an earlier list\r\n"));
  win::testing::QueueFileDialogResult({dir_ + "/empty.lst"});
  win::testing::QueueMessageBoxAnswer(IDYES);  // replace it
  EXPECT_EQ(SaveFileList(nullptr), 1);
  EXPECT_EQ(lantern_test::ReadFile(dir_ + "/empty.lst"), "");
  EXPECT_EQ(FileCount(), 1u);
}

TEST_F(FileDialogsTest, AListThatCannotBeCreatedIsReported) {
  AddFileEntry(nullptr, "one.bmp");
  win::testing::QueueFileDialogResult({dir_ + "/no such folder/list.lst"});
  EXPECT_EQ(SaveFileList(nullptr), 0);
  lantern_test::ExpectOneErrorBox("Cannot open file for writing");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/no such folder"));
}

// Saving through a link replaces the list file it leads to; the link stays.
TEST_F(FileDialogsTest, SavingThroughALinkReplacesTheFileItLeadsTo) {
  std::filesystem::create_directories(dir_ + "/lists");
  ASSERT_TRUE(lantern_test::WriteFile(dir_ + "/lists/real.lst", "earlier.bmp\r\n"));
  std::filesystem::create_symlink("lists/real.lst", dir_ + "/link.lst");
  AddFileEntry(nullptr, "one.bmp");
  win::testing::QueueFileDialogResult({dir_ + "/link.lst"});
  win::testing::QueueMessageBoxAnswer(IDYES);  // replace it
  EXPECT_EQ(SaveFileList(nullptr), 1);
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ + "/link.lst"));
  EXPECT_EQ(lantern_test::ReadFile(dir_ + "/lists/real.lst"), "one.bmp\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ + "/lists"), std::filesystem::directory_iterator()), 1);
}

// A write error while saving leaves the earlier list as it was: the lines go
// to a new file, which replaces the list only once all of them are written.
// The error is brought about with a file size limit, which lets the
// program's writes fail as on a full disk.
TEST_F(FileDialogsTest, AWriteErrorLeavesTheEarlierListAsItWas) {
  const std::string earlier = "earlier.bmp\r\n";
  ASSERT_TRUE(lantern_test::WriteFile(dir_ + "/kept.lst", earlier));
  for (int i = 0; i < 40; i++) AddFileEntry(nullptr, (std::to_string(i) + std::string(200, 'n') + ".bmp").c_str());
  win::testing::QueueFileDialogResult({dir_ + "/kept.lst"});
  win::testing::QueueMessageBoxAnswer(IDYES);  // replace it

  struct rlimit previous;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  struct rlimit limited = previous;
  limited.rlim_cur = 2048;
  void (*previousHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  int saved = SaveFileList(nullptr);
  setrlimit(RLIMIT_FSIZE, &previous);
  signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(saved, 0);
  ASSERT_EQ(win::testing::MessageBoxesShown().size(), 2u);  // the question to replace, then the error
  EXPECT_EQ(win::testing::MessageBoxesShown()[1].text, "File write error");
  EXPECT_EQ(win::testing::MessageBoxesShown()[1].type & 0xF0, MB_ICONERROR);
  EXPECT_EQ(lantern_test::ReadFile(dir_ + "/kept.lst"), earlier);
  EXPECT_EQ(FileCount(), 1u) << "the new file is removed";
}

}  // namespace
