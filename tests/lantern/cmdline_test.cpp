// The command line: splitting, options, file arguments and the settings that
// the start-up goes on with.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "lantern/src/cmdline.h"
#include "lantern/src/filelist.h"
#include "lantern/src/lantern.h"
#include "lantern/src/slideshow.h"
#include "platform/testing.h"
#include "platform/win.h"
#include "tests/lantern/filelist_fixture.h"

namespace {

using lantern_test::EntryNames;
using lantern_test::kBmpBytes;
using lantern_test::MessageTexts;
using Names = std::vector<std::string>;

// Runs the split on a writable copy with a closing NUL, since the text is cut in place. The slots
// point into that copy, so the result is built as strings before the copy goes away.
std::vector<std::string> Split(std::string text) {
  // One slot more than the vector has, to see that nothing is written past it.
  const char* slots[ARGUMENT_SLOTS + 1];
  const char guard[] = "guard";
  slots[ARGUMENT_SLOTS] = guard;
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  int count = SplitCommandLine(buffer.data(), slots);
  EXPECT_EQ(slots[ARGUMENT_SLOTS], guard);
  EXPECT_GE(count, 1);
  EXPECT_LE(count, ARGUMENT_SLOTS);
  return std::vector<std::string>(slots, slots + count);
}

// A run of blanks counts as one separator, and blanks at the end add no empty argument. Quotes do
// not group: a quoted "my pic.bmp" becomes two arguments that keep their quote marks.
TEST(SplitCommandLine, BlanksSeparateAndNothingElseDoes) {
  struct {
    const char* text;
    Names expected;
  } cases[] = {
      {"", {"corvo.exe"}},
      {"a.bmp", {"corvo.exe", "a.bmp"}},
      {"a.bmp b.bmp", {"corvo.exe", "a.bmp", "b.bmp"}},
      {"a.bmp  b.bmp", {"corvo.exe", "a.bmp", "b.bmp"}},
      {"a.bmp\tb.bmp", {"corvo.exe", "a.bmp\tb.bmp"}},
      {"a.bmp -r2   ", {"corvo.exe", "a.bmp", "-r2"}},
      {"\"my pic.bmp\"", {"corvo.exe", "\"my", "pic.bmp\""}},
  };
  for (const auto& c : cases) EXPECT_EQ(Split(c.text), c.expected) << '"' << c.text << '"';
}

// Pointers are compared here, not texts: "b" lies at offset 2 of the buffer itself. The buffer
// must therefore stay alive and unchanged as long as the slots are used.
TEST(SplitCommandLine, CutsInPlace) {
  char text[] = "a b";
  const char* slots[ARGUMENT_SLOTS];
  ASSERT_EQ(SplitCommandLine(text, slots), 3);
  EXPECT_EQ(slots[1], text);
  EXPECT_EQ(slots[2], text + 2);
}

TEST(SplitCommandLine, ArgumentsAfterTheThirtyNinthAreDropped) {
  std::string text;
  for (int i = 1; i <= 45; i++) {
    text += 'f';
    text += std::to_string(i);
    text += ' ';
  }
  // The 45 arguments and the program name would need 46 slots. As slot 0 holds the program name,
  // f1 stands in slot 1 and f39 in slot 39.
  Names args = Split(text);
  ASSERT_EQ(args.size(), size_t(ARGUMENT_SLOTS));
  EXPECT_EQ(args[1], "f1");
  EXPECT_EQ(args[39], "f39");
}

// Puts a counting stub in place of the real start. A result of 7 means that ProgramMain accepted
// the arguments and reached the start, 0 that an argument ended the run.
class CommandLine : public lantern_test::InScratchFolder {
 protected:
  void SetUp() override {
    InScratchFolder::SetUp();
    starts = 0;
    programStart = [] {
      starts++;
      return 7;
    };
  }
  void TearDown() override {
    programStart = StartProgram;
    InScratchFolder::TearDown();
  }
  // ProgramMain starts from a new empty list; the entries of an earlier run
  // are freed first.
  int Run(std::vector<const char*> args) {
    lantern_test::EmptyFileList();
    args.insert(args.begin(), "corvo.exe");
    return ProgramMain(int(args.size()), args.data());
  }
  // Static because the stub captures nothing. Run does not reset it, so it adds up over the runs
  // of one test.
  static inline int starts = 0;
};

// Missing digits count as 0, letters after the digits are ignored, and numbers out of range stop
// at the int32_t limits. The settings an option does not touch are back at 1, 5 and 1 in each row,
// so a run inherits nothing from the one before.
TEST_F(CommandLine, Options) {
  struct {
    const char* argument;
    int32_t repeat, delay, size;
  } cases[] = {
      {"-r0", 0, 5, 1},       {"-r", 0, 5, 1},        {"-r-5", -5, 5, 1},     {"-r-1", -1, 5, 1},
      {"-R3", 3, 5, 1},       {"/R2", 2, 5, 1},       {"/r+4x", 4, 5, 1},     {"-r 6", 6, 5, 1},
      {"-d", 1, 0, 1},        {"-D7", 1, 7, 1},       {"/d12", 1, 12, 1},     {"-dabc", 1, 0, 1},
      {"-1", 1, 5, 1},        {"-2", 1, 5, 2},        {"-3abc", 1, 5, 3},     {"/4", 1, 5, 4},
      {"-r99999999999", INT32_MAX, 5, 1},  {"-d-99999999999", 1, INT32_MIN, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(Run({c.argument}), 7);
    EXPECT_EQ(repeatCount, c.repeat);
    EXPECT_EQ(delaySeconds, c.delay);
    EXPECT_EQ(sizeMode, c.size);
  }
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(CommandLine, InvalidOptionEndsBeforeAnyWindow) {
  for (const char* argument : {"-0", "-5", "-x", "-", "/", "/x", "-?", "/q7"}) {
    SCOPED_TRACE(argument);
    win::testing::ClearMessageBoxes();
    EXPECT_EQ(Run({"-r3", argument, "-d9"}), 0);
    EXPECT_EQ(starts, 0);
    lantern_test::ExpectOneErrorBox(std::string("Invalid option '") + argument + "'");
    EXPECT_EQ(delaySeconds, 5) << "arguments after the invalid one are not looked at";
  }
  std::string longOption = "-" + std::string(2000, 'z');
  win::testing::ClearMessageBoxes();
  EXPECT_EQ(ParseArgument(longOption.c_str()), 0);
  EXPECT_EQ(MessageTexts(), Names{"Invalid option '" + longOption + "'"});
}

TEST_F(CommandLine, NoArgumentsGoOnWithAnEmptyList) {
  // Stale values, so that the checks below can only pass if ProgramMain sets the defaults itself.
  repeatCount = 9;
  delaySeconds = 9;
  sizeMode = 4;
  passCount = 3;
  EXPECT_EQ(Run({}), 7);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(repeatCount, 1);
  EXPECT_EQ(delaySeconds, 5);
  EXPECT_EQ(sizeMode, 1);
  EXPECT_TRUE(EntryNames().empty());
  EXPECT_EQ(currentEntry, nullptr);
  EXPECT_EQ(passCount, 0);
}

TEST_F(CommandLine, FileArgumentsFillTheListAndOptionsApplyWherePlaced) {
  Put("a.bmp", kBmpBytes);
  Put("b.bmp", kBmpBytes);
  EXPECT_EQ(Run({"a.bmp", "b.bmp", "-d2"}), 7);
  EXPECT_EQ(EntryNames(), (Names{"a.bmp", "b.bmp"}));
  // Adding entries leaves currentEntry alone, so it is ProgramMain that has to point it at the
  // first entry once the arguments are read.
  EXPECT_EQ(currentEntry, reinterpret_cast<FileEntry*>(fileList.head));
  EXPECT_EQ(delaySeconds, 2);
  EXPECT_EQ(repeatCount, 1);
}

TEST_F(CommandLine, ListFileWithOrWithoutAt) {
  Put("pics.lst", "a.bmp\nb.bmp\n");
  EXPECT_EQ(Run({"@pics.lst"}), 7);
  Names withAt = EntryNames();
  EXPECT_EQ(Run({"pics.lst"}), 7);
  EXPECT_EQ(EntryNames(), withAt);
  EXPECT_EQ(withAt, (Names{"a.bmp", "b.bmp"}));
}

TEST_F(CommandLine, AbsolutePathsAreFileArguments) {
  Put("a.bmp", kBmpBytes);
  // The path begins with a slash, as an option may, yet it has to be taken as a file.
  std::string absolute = dir_ + "/a.bmp";
  EXPECT_EQ(Run({absolute.c_str()}), 7);
  EXPECT_EQ(EntryNames(), Names{absolute});
  // An existing folder at the root is a file argument too, and no list file.
  EXPECT_EQ(Run({"/tmp"}), 0);
  EXPECT_EQ(MessageTexts(), Names{"Cannot open script file"});
}

TEST_F(CommandLine, FailingFileArgumentEndsTheProgram) {
  Put("a.bmp", kBmpBytes);
  Put("b.bmp", kBmpBytes);
  EXPECT_EQ(Run({"a.bmp", "*.tga", "b.bmp"}), 0);
  EXPECT_TRUE(MessageTexts().empty()) << "a pattern without match shows nothing";
  EXPECT_EQ(Run({"a.bmp", "missing.lst", "b.bmp"}), 0);
  EXPECT_EQ(MessageTexts(), Names{"Cannot open script file"});
  EXPECT_EQ(EntryNames(), Names{"a.bmp"}) << "entries added before stay";
  EXPECT_EQ(starts, 0);
}

TEST_F(CommandLine, EveryArgumentOfALongCommandLineIsTaken) {
  Put("a.bmp", kBmpBytes);
  // More than the split would deliver: its slot limit does not bind ProgramMain, which goes by the
  // count it is given. Repeated names each get an entry.
  std::vector<const char*> args(60, "a.bmp");
  EXPECT_EQ(Run(args), 7);
  EXPECT_EQ(EntryNames().size(), 60u);
}

}  // namespace
