// The file list: paths, patterns and list files, removal and clearing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "lantern/src/filelist.h"
#include "lantern/src/slideshow.h"
#include "platform/testing.h"
#include "platform/win.h"
#include "tests/lantern/filelist_fixture.h"

namespace {

using lantern_test::EntryNames;
using lantern_test::kBmpBytes;
using lantern_test::MessageTexts;
using Names = std::vector<std::string>;

// The content is a std::string with its own length, so that a case can hold a NUL byte; what names
// the case in a failure message.
struct ListCase {
  const char* what;
  std::string content;
  Names expected;
};

class FileList : public lantern_test::InScratchFolder {
 protected:
  // Reads each content as a list file into an empty list.
  void ExpectEntries(const std::vector<ListCase>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      // The cases share one list file and one file list, so both start anew for each case.
      // ReadListFile is called directly because AddPath would first check whether the content is a
      // picture.
      lantern_test::EmptyFileList();
      Put("pics.lst", c.content);
      EXPECT_EQ(ReadListFile(nullptr, "pics.lst"), 1);
      EXPECT_EQ(EntryNames(), c.expected);
    }
  }
};

// Sorts a copy, for tests that must not depend on the order in which a folder search returns its
// files.
std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST_F(FileList, ListFileLinesBecomeEntriesWithTrailingWhiteSpaceRemoved) {
  // Only the end of a line is trimmed, and a line left empty by that still makes an entry. In the
  // NUL case the length 11 is given because the string would otherwise stop after "ab"; "cd" is
  // lost with the rest of its line, and "ef" is read as the next one.
  ExpectEntries({
      {"leading blanks stay, blank line gives an empty name", "a.bmp\n\n  b.bmp\n", {"a.bmp", "", "  b.bmp"}},
      {"trailing blanks, tabs and line ends go", "c.bmp \t\r\nd.bmp\v\f\r\n", {"c.bmp", "d.bmp"}},
      {"white space only gives an empty name", " \t \r\n", {""}},
      {"last line without a line end", "a.bmp\nb.bmp", {"a.bmp", "b.bmp"}},
      {"empty file", "", {}},
      {"blanks, tabs and other bytes inside a name stay", "my pic\t1.bmp\n\xe9t\xe9.bmp\n", {"my pic\t1.bmp", "\xe9t\xe9.bmp"}},
      {"a NUL byte ends the name", std::string("ab\0cd  \nef\n", 11), {"ab", "ef"}},
      {"a lone carriage return stays inside a line", "a\rb\n", {"a\rb"}},
      {"carriage return, carriage return, line feed", "a\r\r\nb\n", {"a", "b"}},
  });
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(FileList, LongLinesGoOnAsTheNextLineAndLongNamesArePassedOver) {
  // Two limits meet here. A line is read in pieces of at most 259 characters, and a piece of more
  // than 255 makes no entry. So 259 + 259 + 7 characters give two pieces that are passed over and
  // one entry of 7, and 10,000 characters give 38 full pieces and an entry of 158.
  std::string n255(255, 'a'), n256(256, 'b'), n259(259, 'c');
  ExpectEntries({
      {"255 characters fit an entry", n255 + "\nx\n", {n255, "x"}},
      {"256 characters are passed over", n256 + "\nx\n", {"x"}},
      {"259 characters and their line end are one line", n259 + "\r\nx\n", {"x"}},
      {"a longer line goes on as the next line", std::string(259 + 259 + 7, 'd') + "\n", {std::string(7, 'd')}},
      {"10,000 characters", std::string(10000, 'e') + "\n", {std::string(10000 % 259, 'e')}},
      {"trailing blanks of a long line", std::string(259, 'f') + "g   \n", {"g"}},
  });
}

// other.lst exists and *.bmp would match p.bmp, yet both are entered as plain names. As lists do
// not nest, a list that names itself cannot loop.
TEST_F(FileList, NamesInAListAreNeverExpandedTestedOrReadAsLists) {
  Put("other.lst", "x.bmp\n");
  Put("p.bmp", kBmpBytes);
  Put("pics.lst", "other.lst\n*.bmp\np.bmp\n");
  EXPECT_EQ(AddPath(nullptr, "pics.lst"), 1);
  EXPECT_EQ(EntryNames(), (Names{"other.lst", "*.bmp", "p.bmp"}));
}

TEST_F(FileList, ListFileThatDoesNotOpen) {
  Put("kept.bmp", kBmpBytes);
  ASSERT_EQ(AddPath(nullptr, "kept.bmp"), 1);
  std::filesystem::create_directory("folder");
  // A missing file, a folder and an empty name fail alike. The boxes are cleared for each name
  // because the helper expects exactly one.
  for (const char* name : {"missing.lst", "folder", ""}) {
    SCOPED_TRACE(name);
    win::testing::ClearMessageBoxes();
    EXPECT_EQ(AddPath(nullptr, name), 0);
    lantern_test::ExpectOneErrorBox("Cannot open script file");
  }
  EXPECT_EQ(ReadListFile(nullptr, nullptr), 0);
  EXPECT_EQ(EntryNames(), Names{"kept.bmp"});
}

// The first bytes decide, not the extension: two bytes are enough for a.bmp and b.jpg. The names
// taken from c.ppm and d.gif are simply their lines.
TEST_F(FileList, PicturesAreEntriesAndEverythingElseIsReadAsAList) {
  Put("a.bmp", kBmpBytes);
  Put("b.jpg", "\xFF\xD8");
  Put("c.ppm", "P6\n1 1\n255\n\x01\x02\x03");
  Put("d.gif", "GIF89a\n");
  EXPECT_EQ(AddPath(nullptr, "a.bmp"), 1);
  EXPECT_EQ(AddPath(nullptr, "b.jpg"), 1);
  // PPM and GIF files are no pictures to the check, so their lines are names.
  EXPECT_EQ(AddPath(nullptr, "c.ppm"), 1);
  EXPECT_EQ(AddPath(nullptr, "d.gif"), 1);
  EXPECT_EQ(EntryNames(), (Names{"a.bmp", "b.jpg", "P6", "1 1", "255", "\x01\x02\x03", "GIF89a"}));
}

TEST_F(FileList, PatternAddsPicturesAndListsAndPassesOverFolders) {
  Put("pics/a.bmp", kBmpBytes);
  Put("pics/b.bmp", kBmpBytes);
  Put("pics/set.lst", "x.bmp\ny.bmp\n");
  std::filesystem::create_directories("pics/sub.bmp");
  EXPECT_EQ(AddPath(nullptr, "pics\\*.*"), 1);
  // Found pictures carry the folder of the pattern, but names from set.lst are kept as written,
  // without it. The folder sub.bmp matches the pattern and is left out.
  EXPECT_EQ(Sorted(EntryNames()), (Names{"pics\\a.bmp", "pics\\b.bmp", "x.bmp", "y.bmp"}));
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(FileList, FoundNamesKeepTheirFolderWhicheverSeparatorWasTyped) {
  Put("pics/a.bmp", kBmpBytes);
  std::string drive = lantern_test::MakeScratchDir("drive");
  // Makes this folder drive Q: for the pattern below. The variable belongs to the whole process,
  // so it is removed again before the test ends.
  setenv("LANTERN_DRIVE_Q", drive.c_str(), 1);
  ASSERT_TRUE(lantern_test::WriteFile(drive + "/q.bmp", kBmpBytes));
  for (const char* pattern : {"pics\\*.bmp", "pics/*.bmp", "./pics/a.?mp", "Q:*.bmp"}) {
    EXPECT_EQ(AddPath(nullptr, pattern), 1) << pattern;
  }
  unsetenv("LANTERN_DRIVE_Q");
  EXPECT_EQ(EntryNames(), (Names{"pics\\a.bmp", "pics/a.bmp", "./pics/a.bmp", "Q:q.bmp"}));
}

// Covers no match at all, a match that is only a folder, and a folder that does not exist. Unlike
// a plain name that cannot be opened, none of them shows a box.
TEST_F(FileList, PatternWithoutMatchEndsQuietly) {
  std::filesystem::create_directories("only/folders.bmp");
  EXPECT_EQ(AddPath(nullptr, "*.bmp"), 0);
  EXPECT_EQ(AddPath(nullptr, "only\\*.bmp"), 0);
  EXPECT_EQ(AddPath(nullptr, "nowhere\\*.*"), 0);
  EXPECT_TRUE(EntryNames().empty());
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(FileList, PatternStopsAtTheFirstFailure) {
  Put("a.lst", "1\n2\n3\n");
  Put("b.lst", "4\n");
  // The third entry finds no memory: the first two stay, the rest is not read.
  win::faults::FailNth(win::faults::Kind::Heap, 3);
  EXPECT_EQ(AddPath(nullptr, "?.lst"), 0);
  // Only the count is checked, because either list may be found first: the entries are 1 and 2, or
  // 4 and 1.
  EXPECT_EQ(EntryNames().size(), 2u);
  EXPECT_EQ(MessageTexts(), Names{"Out of memory"});
}

TEST_F(FileList, OutOfMemoryKeepsTheEarlierEntries) {
  Put("pics.lst", "a\nb\nc\nd\n");
  win::faults::FailNth(win::faults::Kind::Heap, 3);
  EXPECT_EQ(ReadListFile(nullptr, "pics.lst"), 0);
  EXPECT_EQ(EntryNames(), (Names{"a", "b"}));
  lantern_test::ExpectOneErrorBox("Out of memory");

  // The failure is set anew and counts from here, so the very next entry fails.
  win::faults::FailNth(win::faults::Kind::Heap, 1);
  EXPECT_EQ(AddFileEntry(nullptr, "e"), 0);
  EXPECT_EQ(EntryNames(), (Names{"a", "b"}));
}

TEST_F(FileList, AddFileEntryKeepsTheNameAndPassesOverOverlongOnes) {
  EXPECT_EQ(AddFileEntry(nullptr, ""), 1);
  EXPECT_EQ(AddFileEntry(nullptr, std::string(255, 'x').c_str()), 1);
  // A longer name is not cut (the cut name would name another file).
  EXPECT_EQ(AddFileEntry(nullptr, std::string(256, 'y').c_str()), 1);
  EXPECT_EQ(AddFileEntry(nullptr, "a.bmp"), 1);
  EXPECT_EQ(AddFileEntry(nullptr, "a.bmp"), 1);
  EXPECT_EQ(EntryNames(), (Names{"", std::string(255, 'x'), "a.bmp", "a.bmp"}));
  EXPECT_EQ(currentEntry, nullptr) << "adding never moves the show";
}

// Positions count from 0 and shift after each deletion: from a, c, d position 2 removes d. A
// position past the end, a negative one, or any position in an empty list changes nothing.
TEST_F(FileList, DeleteFileEntryByPosition) {
  for (const char* n : {"a", "b", "c", "d"}) AddFileEntry(nullptr, n);
  DeleteFileEntry(1);
  EXPECT_EQ(EntryNames(), (Names{"a", "c", "d"}));
  DeleteFileEntry(2);
  EXPECT_EQ(EntryNames(), (Names{"a", "c"}));
  DeleteFileEntry(0);
  EXPECT_EQ(EntryNames(), Names{"c"});
  DeleteFileEntry(1);
  DeleteFileEntry(-1);
  EXPECT_EQ(EntryNames(), Names{"c"});
  DeleteFileEntry(0);
  EXPECT_TRUE(EntryNames().empty());
  DeleteFileEntry(0);
  EXPECT_TRUE(EntryNames().empty());
}

// An empty list reports 1 without a question. Otherwise No returns 0 and keeps the entries and the
// place in the show.
TEST_F(FileList, ClearAsksFirstUnlessTheListIsEmpty) {
  EXPECT_EQ(ClearFileList(nullptr), 1);
  EXPECT_TRUE(MessageTexts().empty());

  AddFileEntry(nullptr, "a.bmp");
  AddFileEntry(nullptr, "b.bmp");
  currentEntry = reinterpret_cast<FileEntry*>(fileList.head);
  // Queued before the call, since the box is answered while ClearFileList is still running.
  win::testing::QueueMessageBoxAnswer(win::IDNO);
  EXPECT_EQ(ClearFileList(nullptr), 0);
  EXPECT_EQ(EntryNames(), (Names{"a.bmp", "b.bmp"}));
  EXPECT_NE(currentEntry, nullptr);
  const auto& boxes = win::testing::MessageBoxesShown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Are you sure you want to clear all\nfiles from the file list");
  EXPECT_EQ(boxes[0].caption, "Lantern");
  // The buttons and the icon share one value: the low four bits hold the button set, the next four
  // the icon.
  EXPECT_EQ(boxes[0].type & 0xF0, win::MB_ICONQUESTION);
  EXPECT_EQ(boxes[0].type & 0x0F, win::MB_YESNO);

  win::testing::QueueMessageBoxAnswer(win::IDYES);
  EXPECT_EQ(ClearFileList(nullptr), 1);
  EXPECT_TRUE(EntryNames().empty());
  // The entry it pointed to went with the list, so it has to be null.
  EXPECT_EQ(currentEntry, nullptr);
}

}  // namespace
