// The path-list search: the name itself first, then the folder list, depth
// first, with its separators, its end cases and hostile names and folders.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "corvokit/corvokit.h"
#include "exec/file.h"
#include "platform/testing.h"
#include "platform/win.h"
#include "tests/common/testenv.h"

namespace fs = std::filesystem;

namespace {

class PathListSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    win::testing::ResetLayer();
    CvFailAllocation(0);
    CvFailAllocationsFrom(0);
    dir_ = lantern_test::MakeScratchDir("pathlist");
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    CvFailAllocation(0);
    CvFailAllocationsFrom(0);
    if (record_.openedFile) std::fclose(record_.openedFile);
    fs::current_path(previous_);
  }

  // A file under the scratch folder whose content is its own relative path,
  // so a test can tell which of several files of one name was opened.
  void Put(const std::string& relative) {
    fs::path p = fs::path(dir_) / relative;
    fs::create_directories(p.parent_path());
    ASSERT_TRUE(lantern_test::WriteFile(p.string(), relative));
  }
  void Folder(const std::string& relative) { fs::create_directories(fs::path(dir_) / relative); }

  // Searches and returns the content of the opened file ("" when none).
  std::string Find(const char* list, const char* name, const char* mode = "rb") {
    if (record_.openedFile) std::fclose(record_.openedFile);
    record_ = PathSearch{};
    FILE* f = OpenOnPathList(list, name, mode, &record_);
    EXPECT_EQ(f, record_.openedFile);
    if (!f) return "";
    char buffer[512] = {};
    size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    return std::string(buffer, n);
  }

  std::string dir_;
  fs::path previous_;
  PathSearch record_{};
};

TEST_F(PathListSearch, NameThatOpensByItselfIsNeverSought) {
  Put("oak.tga");
  Put("textures/oak.tga");
  EXPECT_EQ(Find(".\\textures", "oak.tga"), "oak.tga");
  EXPECT_STREQ(record_.searchPath, "oak.tga");
}

TEST_F(PathListSearch, SlashesBecomeBackslashesAndTheBareNameIsSought) {
  Put("wood/oak.tga");
  EXPECT_EQ(Find(".\\textures", "wood/oak.tga"), "wood/oak.tga");
  EXPECT_STREQ(record_.searchPath, "wood\\oak.tga");

  fs::remove_all(fs::path(dir_) / "wood");
  Put("textures/oak.tga");
  EXPECT_EQ(Find(".\\textures", "wood/oak.tga"), "textures/oak.tga");
  EXPECT_STREQ(record_.searchPath, ".\\textures\\oak.tga");
  EXPECT_STREQ(record_.bareName, "oak.tga");
  EXPECT_STREQ(record_.openMode, "rb");
}

TEST_F(PathListSearch, BareNameAfterTheDriveColonWhenThereIsNoBackslash) {
  Put("textures/oak.tga");
  EXPECT_EQ(Find(".\\textures", "Q:oak.tga"), "textures/oak.tga");
  EXPECT_STREQ(record_.bareName, "oak.tga");
}

TEST_F(PathListSearch, ListedFoldersInOrderEachWithItsSubfoldersFirst) {
  Folder("textures/stone/old");
  Folder("textures/metal");
  Put("bumpmaps/old/oak.tga");
  EXPECT_EQ(Find(".\\textures;.\\bumpmaps", "oak.tga"), "bumpmaps/old/oak.tga");
  EXPECT_STREQ(record_.searchPath, ".\\bumpmaps\\old\\oak.tga");

  // Found in a subfolder of the first entry before the second entry is looked at.
  Put("textures/stone/old/oak.tga");
  EXPECT_EQ(Find(".\\textures;.\\bumpmaps", "oak.tga"), "textures/stone/old/oak.tga");
}

TEST_F(PathListSearch, FolderItselfBeforeItsSubfoldersAndTheFirstListedSubfolderWins) {
  Put("lib/a/oak.tga");
  Put("lib/b/oak.tga");
  // The subfolder that the platform's listing gives first wins.
  std::vector<std::string> order;
  win::WIN32_FIND_DATAA data;
  win::HANDLE h = win::FindFirstFileA("lib\\*.*", &data);
  ASSERT_NE(h, win::INVALID_HANDLE_VALUE);
  do {
    std::string name = data.cFileName;
    if (name == "a" || name == "b") order.push_back(name);
  } while (win::FindNextFileA(h, &data));
  win::FindClose(h);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(Find("lib", "oak.tga"), "lib/" + order[0] + "/oak.tga");

  Put("lib/oak.tga");
  EXPECT_EQ(Find("lib", "oak.tga"), "lib/oak.tga");
}

TEST_F(PathListSearch, SubfolderNamedLikeTheFileEndsThatFolder) {
  Folder("lib/oak.tga");
  Put("lib/sub/oak.tga");
  Put("other/oak.tga");
  EXPECT_EQ(Find("lib;other", "oak.tga"), "other/oak.tga");
  EXPECT_EQ(Find("lib", "oak.tga"), "");

  // Deeper down it ends only that subfolder; the next one is still searched.
  Folder("top/a/oak.tga");
  Put("top/a/deep/oak.tga");
  Put("top/b/oak.tga");
  Put("top/c/oak.tga");
  std::string found = Find("top", "oak.tga");
  EXPECT_TRUE(found == "top/b/oak.tga" || found == "top/c/oak.tga") << found;
}

TEST_F(PathListSearch, EmptyEntriesAndTrailingSeparator) {
  Folder("a");
  Put("b/oak.tga");
  // Each folder search allocates one listing record. Later allocations fail,
  // so that a search of the file-system root would end at once.
  long before = CvAllocationCount();
  CvFailAllocationsFrom(2);
  EXPECT_EQ(Find("a;", "oak.tga"), "");
  EXPECT_EQ(CvAllocationCount() - before, 1) << "a trailing \";\" adds no folder";

  CvFailAllocationsFrom(0);
  CvFailAllocationsFrom(3);
  EXPECT_EQ(Find("a;b", "oak.tga"), "b/oak.tga");

  // a;;b searches a, then the empty entry (the root, whose first subfolder
  // needs the third listing record, which fails and ends the search), then b.
  CvFailAllocationsFrom(0);
  CvFailAllocationsFrom(3);
  EXPECT_EQ(Find("a;;b", "oak.tga"), "");

  CvFailAllocationsFrom(0);
  EXPECT_EQ(Find("", "oak.tga"), "");
  EXPECT_EQ(Find(nullptr, "oak.tga"), "");
}

TEST_F(PathListSearch, DriveEntryLooksRightAfterTheColonThenInTheDriveRoot) {
  std::string drive = lantern_test::MakeScratchDir("drive");
  setenv("LANTERN_DRIVE_Q", drive.c_str(), 1);
  fs::create_directories(fs::path(drive) / "sub");
  ASSERT_TRUE(lantern_test::WriteFile(drive + "/sub/oak.tga", "drive sub"));
  EXPECT_EQ(Find("Q:", "oak.tga"), "drive sub");
  EXPECT_STREQ(record_.searchPath, "Q:\\sub\\oak.tga");

  ASSERT_TRUE(lantern_test::WriteFile(drive + "/oak.tga", "drive root"));
  EXPECT_EQ(Find("Q:", "oak.tga"), "drive root");
  EXPECT_STREQ(record_.searchPath, "Q:oak.tga");
  unsetenv("LANTERN_DRIVE_Q");
}

TEST_F(PathListSearch, MissingFoldersContributeNothing) {
  Put("b/oak.tga");
  EXPECT_EQ(Find("nowhere;b", "oak.tga"), "b/oak.tga");
  EXPECT_EQ(Find("nowhere;b", "pine.tga"), "");
}

TEST_F(PathListSearch, NoListingRecordEndsTheWholeSearch) {
  Put("a/oak.tga");
  Put("b/oak.tga");
  CvFailAllocation(1);
  EXPECT_EQ(Find("a;b", "oak.tga"), "");
  size_t live = CvLiveBlocks();
  EXPECT_EQ(Find("a;b", "oak.tga"), "a/oak.tga");
  EXPECT_EQ(CvLiveBlocks(), live) << "every listing record is released";
}

TEST_F(PathListSearch, FoundFileThatDoesNotOpenEndsTheSearchWithout) {
  // A socket is an entry that is not a folder and that no stream opens.
  Folder("a");
  Put("b/oak.tga");
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socketPath = (fs::path(dir_) / "a" / "oak.tga").string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(Find("a;b", "oak.tga"), "");
  EXPECT_STREQ(record_.searchPath, "a\\oak.tga");
  close(s);
}

TEST_F(PathListSearch, SymbolicLinkLoopsEndAndLinkedFoldersAreSearchedOnce) {
  Folder("loop/inner");
  fs::create_directory_symlink(fs::path(dir_) / "loop", fs::path(dir_) / "loop/inner/back");
  fs::create_directory_symlink(fs::path(dir_) / "loop", fs::path(dir_) / "loop/self");
  fs::create_directory_symlink("..", fs::path(dir_) / "loop/up");
  Put("found/oak.tga");
  EXPECT_EQ(Find("loop;found", "oak.tga"), "found/oak.tga");

  // A folder reached only through a link is still searched.
  Put("elsewhere/oak.tga");
  Folder("viaLink");
  fs::create_directory_symlink(fs::path(dir_) / "elsewhere", fs::path(dir_) / "viaLink/to");
  EXPECT_EQ(Find("viaLink", "oak.tga"), "elsewhere/oak.tga");
  EXPECT_STREQ(record_.searchPath, "viaLink\\to\\oak.tga");
}

TEST_F(PathListSearch, LongNamesAndPathsNeverOverflowTheRecord) {
  Put("b/oak.tga");
  std::string longName(300, 'n');
  EXPECT_EQ(Find("b", longName.c_str()), "");
  EXPECT_EQ(Find("b", "oak.tga", "rbrbrbrbrbrbrb"), "") << "a mode longer than the record holds";

  // A list entry longer than 255 characters is skipped.
  std::string longEntry(300, 'x');
  EXPECT_EQ(Find((longEntry + ";b").c_str(), "oak.tga"), "b/oak.tga");

  // A folder whose lookup path would pass 255 characters is skipped; a
  // subfolder whose path would pass it is not entered.
  std::string deep = "d";
  while (deep.size() < 230) deep += "/" + std::string(20, 'k');
  Put(deep + "/" + std::string(40, 'z') + "/oak.tga");
  std::string deepEntry = deep;
  for (char& c : deepEntry) if (c == '/') c = '\\';
  EXPECT_EQ(Find((deepEntry + ";b").c_str(), "oak.tga"), "b/oak.tga");
  // The longest subfolder whose lookup path still fits: 255 characters.
  std::string fits = deep + "/" + std::string(255 - deep.size() - 1 - 1 - 7, 'o') + "/oak.tga";
  Put(fits);
  EXPECT_EQ(Find((deepEntry + ";b").c_str(), "oak.tga"), fits);
  EXPECT_EQ(std::strlen(record_.searchPath), 255u);
}

}  // namespace
