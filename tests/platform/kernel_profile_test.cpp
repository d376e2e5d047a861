// Private profile strings: reading, editing in place, atomic writes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win.h"
#include "tests/common/testenv.h"

namespace {

using namespace win;
using lantern_test::ReadFile;
using lantern_test::WriteFile;

// Checks the private profile calls against real files: a test puts text into test.ini, calls the
// API, then compares what comes back or the exact bytes left on disk. Get and Put bind the calls
// to the fixture's path, while tests that need their own buffer size, a null default or a list of
// names call the API directly. A second fixture covers bare file names, whose folder comes from
// environment variables, so it saves those and puts them back.
class KernelProfile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = lantern_test::MakeScratchDir("profile");
    path = dir + "/test.ini";
  }
  // A fault that was armed but did not fire would otherwise hit a later test's write.
  void TearDown() override { faults::ClearAll(); }

  // Comparing the returned count with the length up to the first NUL checks that the count leaves
  // out the terminator. That suits single values but not name lists, which hold NULs inside. The
  // size must stay within the 256 bytes of out.
  std::string Get(const char* section, const char* key, const char* def = "none", DWORD size = 256) {
    char out[256];
    DWORD n = GetPrivateProfileStringA(section, key, def, out, size, path.c_str());
    EXPECT_EQ(n, std::string(out).size());
    return out;
  }
  BOOL Put(const char* section, const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value, path.c_str());
  }

  std::string dir, path;
};

TEST_F(KernelProfile, ReadsValuesAsThePlatformDoes) {
  ASSERT_TRUE(WriteFile(path,
                        "; settings\r\n"
                        "[Paths]\r\n"
                        "Images = C:\\pics  \r\n"
                        "Quoted=\"  spaced  \"\r\n"
                        "Single='x'\r\n"
                        "HalfQuoted=\"abc\r\n"
                        "Empty=\r\n"
                        "NoEquals\r\n"
                        "[ Other ]\r\n"
                        "Images=other\r\n"
                        "last=no line end"));
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"Paths", "Images", "C:\\pics"},     // surrounding blanks go
      {"PATHS", "images", "C:\\pics"},     // names without regard to case
      {"Paths", " Images ", "C:\\pics"},   // the names asked for are trimmed too
      {"Paths", "Quoted", "  spaced  "},   // one pair of quotes goes, what is inside stays
      {"Paths", "Single", "x"},
      {"Paths", "HalfQuoted", "\"abc"},
      {"Paths", "Empty", ""},
      {"Paths", "NoEquals", "none"},       // a line without "=" holds no value
      {"Paths", "Missing", "none"},
      {"Other", "Images", "other"},        // the header's blanks do not count
      {"Other", "last", "no line end"},
      {"Nowhere", "Images", "none"},
      {"Paths", "; settings", "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(c.section, c.key), c.expected) << c.section << "/" << c.key;
}

TEST_F(KernelProfile, ResultIsCutToTheBuffer) {
  ASSERT_TRUE(WriteFile(path, "[s]\nk=abcdefghij\n"));
  char out[8];
  // The fill makes a stray write visible: size 5 may touch out[0] to out[4], four characters and
  // the NUL, so out[5] must still be X.
  std::memset(out, 'X', sizeof out);
  EXPECT_EQ(GetPrivateProfileStringA("s", "k", "", out, 5, path.c_str()), 4u);
  EXPECT_STREQ(out, "abcd");
  EXPECT_EQ(out[5], 'X');  // nothing written past the size given
  EXPECT_EQ(GetPrivateProfileStringA("s", "k", "", out, 1, path.c_str()), 0u);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(GetPrivateProfileStringA("s", "k", "", out, 0, path.c_str()), 0u);
}

TEST_F(KernelProfile, DefaultsWhenMissing) {
  char out[32];
  // No file at all.
  EXPECT_EQ(GetPrivateProfileStringA("s", "k", "fallback  ", out, sizeof out, path.c_str()), 8u);
  EXPECT_STREQ(out, "fallback");  // the default loses its trailing blanks
  EXPECT_EQ(GetPrivateProfileStringA("s", "k", nullptr, out, sizeof out, path.c_str()), 0u);
  EXPECT_STREQ(out, "");
  // A folder in place of the file reads as missing.
  EXPECT_EQ(GetPrivateProfileStringA("s", "k", "d", out, sizeof out, dir.c_str()), 1u);
  EXPECT_STREQ(out, "d");
}

TEST_F(KernelProfile, ListsSectionsAndKeys) {
  // [One] and [one] are one section written twice. The list names it once, in its first spelling,
  // and the key list comes from the first block, so c is absent.
  ASSERT_TRUE(WriteFile(path, "[One]\na=1\nb=2\n[Two]\n[one]\nc=3\n"));
  char out[64];
  DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", out, sizeof out, path.c_str());
  // The count includes the NUL after each name but not the closing one: One and Two with their
  // NULs make 8, and n + 1 takes in the ninth byte.
  EXPECT_EQ(std::string(out, n + 1), std::string("One\0Two\0\0", 9));
  n = GetPrivateProfileStringA("one", nullptr, "", out, sizeof out, path.c_str());
  EXPECT_EQ(std::string(out, n + 1), std::string("a\0b\0\0", 5));
  // A list that does not fit still ends in two NULs.
  n = GetPrivateProfileStringA("One", nullptr, "", out, 4, path.c_str());
  // The full list needs 5 bytes. With 4, two are kept for the closing NULs, so the count is 4 - 2
  // = 2 and b is dropped.
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(std::string(out, 4), std::string("a\0\0\0", 4));
  // The names before fill the buffer exactly and one more follows.
  n = GetPrivateProfileStringA("One", nullptr, "", out, 3, path.c_str());
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(std::string(out, 3), std::string("a\0\0", 3));
}

TEST_F(KernelProfile, ReadsIntegers) {
  ASSERT_TRUE(WriteFile(path, "[n]\ndec= 42\nneg=-7\nhex=0x1F\nword=abc\ntail=12px\nempty=\n"));
  EXPECT_EQ(GetPrivateProfileIntA("n", "dec", 5, path.c_str()), 42u);
  EXPECT_EQ(GetPrivateProfileIntA("n", "neg", 5, path.c_str()), UINT(-7));
  EXPECT_EQ(GetPrivateProfileIntA("n", "hex", 5, path.c_str()), 31u);
  // Text without leading digits counts as a value of 0, whereas an empty value or a missing key
  // gives the default; digits before other text are used, as 12px gives 12.
  EXPECT_EQ(GetPrivateProfileIntA("n", "word", 5, path.c_str()), 0u);
  EXPECT_EQ(GetPrivateProfileIntA("n", "tail", 5, path.c_str()), 12u);
  EXPECT_EQ(GetPrivateProfileIntA("n", "empty", 5, path.c_str()), 5u);
  EXPECT_EQ(GetPrivateProfileIntA("n", "missing", -3, path.c_str()), UINT(-3));
}

TEST_F(KernelProfile, WritesCreateFileSectionAndKey) {
  EXPECT_TRUE(Put("Paths", "Images", "/home/me/pics"));
  EXPECT_EQ(ReadFile(path), "[Paths]\nImages=/home/me/pics\n");
  EXPECT_TRUE(Put("Paths", "FileLists", "/lists"));
  EXPECT_TRUE(Put("Other", "x", "1"));
  EXPECT_EQ(ReadFile(path), "[Paths]\nImages=/home/me/pics\nFileLists=/lists\n\n[Other]\nx=1\n");
  EXPECT_EQ(Get("paths", "filelists"), "/lists");
}

TEST_F(KernelProfile, EditsKeepEveryOtherLine) {
  const std::string before =
      "; my comment\r\n"
      "[Paths]\r\n"
      "  images = old   ; not a comment\r\n"
      "FileLists=keep\r\n"
      "\r\n"
      "[Later]\r\n"
      "odd line\r\n"
      "z=9";
  ASSERT_TRUE(WriteFile(path, before));
  // The line keeps the file's spelling of the key but loses its blanks, and the text after the
  // semicolon goes too because it was part of the value.
  EXPECT_TRUE(Put("PATHS", "Images", "new"));
  EXPECT_EQ(ReadFile(path),
            "; my comment\r\n[Paths]\r\nimages=new\r\nFileLists=keep\r\n\r\n[Later]\r\nodd line\r\nz=9");
  // A new key goes after the section's last line, in the file's line ends.
  EXPECT_TRUE(Put("paths", "Added", "a"));
  // z=9 ends the file without a line end, so one has to be added before y=b or the two would run
  // together.
  EXPECT_TRUE(Put("Later", "y", "b"));
  EXPECT_EQ(ReadFile(path),
            "; my comment\r\n[Paths]\r\nimages=new\r\nFileLists=keep\r\nAdded=a\r\n\r\n"
            "[Later]\r\nodd line\r\nz=9\r\ny=b\r\n");
}

TEST_F(KernelProfile, NullValueDeletesKeyAndNullKeyDeletesSection) {
  ASSERT_TRUE(WriteFile(path, "[a]\nk=1\nj=2\nK=dup\n[b]\nk=3\n[A]\nk=4\n"));
  // [a] and [A] are the same section, so this one call removes k=1, K=dup and k=4, while k=3 under
  // [b] stays.
  EXPECT_TRUE(Put("A", "k", nullptr));
  EXPECT_EQ(ReadFile(path), "[a]\nj=2\n[b]\nk=3\n[A]\n");
  EXPECT_EQ(Get("a", "k"), "none");
  EXPECT_TRUE(Put("a", nullptr, nullptr));
  EXPECT_EQ(ReadFile(path), "[b]\nk=3\n");
  // Deleting what is not there succeeds and leaves the file alone.
  EXPECT_TRUE(Put("gone", nullptr, nullptr));
  EXPECT_TRUE(Put("b", "gone", nullptr));
  EXPECT_EQ(ReadFile(path), "[b]\nk=3\n");
}

TEST_F(KernelProfile, RefusesNamesAndValuesThatWouldBreakTheFile) {
  ASSERT_TRUE(WriteFile(path, "[s]\nk=1\n"));
  // Written as they are, a line break would start a new line, an equals sign would end the key
  // early and a closing bracket would end the header early.
  EXPECT_FALSE(Put("s", "k", "two\nlines"));
  EXPECT_FALSE(Put("s", "a=b", "1"));
  EXPECT_FALSE(Put("s]x", "k", "1"));
  EXPECT_FALSE(Put(nullptr, "k", "1"));
  EXPECT_EQ(ReadFile(path), "[s]\nk=1\n");
}

TEST_F(KernelProfile, FailedWriteKeepsTheOldFile) {
  const std::string before = "[s]\nk=old\n";
  ASSERT_TRUE(WriteFile(path, before));
  // Fails the first profile write from here on; the Put at the end succeeds without clearing it,
  // so the fault fires once.
  faults::FailNth(faults::Kind::ProfileWrite, 1);
  EXPECT_FALSE(Put("s", "k", "new"));
  EXPECT_EQ(ReadFile(path), before);
  // No half-written file is left beside it.
  DWORD count = 0;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((dir + "/*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do count++;
  while (FindNextFileA(search, &found));
  FindClose(search);
  EXPECT_EQ(count, 3u);  // ".", ".." and test.ini
  EXPECT_TRUE(Put("s", "k", "new"));
  EXPECT_EQ(Get("s", "k"), "new");
}

TEST_F(KernelProfile, ReadOnlyFolderKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  const std::string before = "[s]\nk=old\n";
  ASSERT_TRUE(WriteFile(path, before));
  // The file itself stays writable and just its folder is closed, so the write must fail rather
  // than fall back to changing the file in place.
  ASSERT_EQ(chmod(dir.c_str(), 0500), 0);
  EXPECT_FALSE(Put("s", "k", "new"));
  chmod(dir.c_str(), 0700);
  EXPECT_EQ(ReadFile(path), before);
}

TEST_F(KernelProfile, WriteKeepsTheFilesPermissions) {
  ASSERT_TRUE(WriteFile(path, "[s]\n"));
  // 0640 differs from mkstemp's 0600 and from the 0644 that a umask of 022 gives, so a replacement
  // file with a default mode would be noticed.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  EXPECT_TRUE(Put("s", "k", "v"));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(KernelProfile, HostileBytesReadSafely) {
  std::string bytes = "[s]\nk=ab";
  bytes.push_back('\0');
  bytes += "cd\n";
  bytes += std::string(100000, 'x');  // a very long line without a line end
  ASSERT_TRUE(WriteFile(path, bytes));
  EXPECT_EQ(Get("s", "k"), "ab");  // a NUL ends the value
  EXPECT_TRUE(Put("s", "new", "1"));
  std::string after = ReadFile(path);
  EXPECT_EQ(after.substr(0, bytes.size()), bytes);  // the old bytes, NUL included, stay
  EXPECT_EQ(Get("s", "new"), "1");
}

class KernelProfileFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = std::getenv("LANTERN_CONFIG_DIR");
    savedXdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    // An unset variable and an empty one both save as an empty string; this flag tells them apart
    // so that TearDown can unset or set.
    hadXdg = std::getenv("XDG_CONFIG_HOME") != nullptr;
  }
  void TearDown() override {
    setenv("LANTERN_CONFIG_DIR", saved.c_str(), 1);
    if (hadXdg) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
  }
  std::string saved, savedXdg;
  bool hadXdg = false;
};

TEST_F(KernelProfileFolder, BareNamesLiveInTheProfileFolderWhichIsCreated) {
  std::string root = lantern_test::MakeScratchDir("cfg");
  // Neither deep nor corvo exists yet, so the write has to make both. This variable names the
  // profile folder itself and nothing is added to it.
  setenv("LANTERN_CONFIG_DIR", (root + "/deep/corvo").c_str(), 1);
  EXPECT_TRUE(WritePrivateProfileStringA("Paths", "Base", "C:", "corvo.ini"));
  EXPECT_EQ(ReadFile(root + "/deep/corvo/corvo.ini"), "[Paths]\nBase=C:\n");

  // Without it the base is XDG_CONFIG_HOME, and here a corvo folder is added below:
  // root/corvo/lantern.ini.
  unsetenv("LANTERN_CONFIG_DIR");
  setenv("XDG_CONFIG_HOME", root.c_str(), 1);
  EXPECT_TRUE(WritePrivateProfileStringA("Paths", "Images", "x", "lantern.ini"));
  EXPECT_EQ(ReadFile(root + "/corvo/lantern.ini"), "[Paths]\nImages=x\n");
  char out[16];
  // The file's name, like any name, matches without regard to case.
  EXPECT_EQ(GetPrivateProfileStringA("Paths", "Images", "", out, sizeof out, "LANTERN.INI"), 1u);
  EXPECT_STREQ(out, "x");
}

}  // namespace
