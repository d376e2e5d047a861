// File search, file names in the platform's syntax, and temporary files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel_internal.h"
#include "platform/win.h"
#include "tests/common/testenv.h"

namespace {

using namespace win;
using lantern_test::MakeScratchDir;
using lantern_test::WriteFile;

// Checks file searching, the mapping of platform file names to host paths, and the making of
// temporary files, against real files in scratch folders. Find runs a whole search, from first
// match through next matches to closing, and returns the names in the order they were reported.
// The KernelNames tests work from a current folder of their own, since they use relative names and
// a drive variable. The temporary file tests steer the number counter to force clashes with names
// already taken.
std::vector<std::string> Find(const std::string& pattern, std::vector<DWORD>* attributes = nullptr) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(pattern.c_str(), &data);
  // A search without a match has no handle to close, and the caller gets an empty list.
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(data.cFileName);
    // Filled in step with the names, so entry i of both lists belongs to the same file.
    if (attributes) attributes->push_back(data.dwFileAttributes);
  } while (FindNextFileA(search, &data));
  EXPECT_EQ(FindClose(search), TRUE);
  return names;
}

using Names = std::vector<std::string>;

// Whole lists are compared, so order counts too: the dot entries come first, then names sorted
// without regard to case, with B.BMP between ab.bmp and c.bmpx.
TEST(KernelWildcard, MatchesAsThePlatformDoes) {
  std::string dir = MakeScratchDir("find");
  for (const char* name : {"a.bmp", "B.BMP", "readme", "x.tar.gz", "ab.bmp", "c.bmpx"}) {
    ASSERT_TRUE(WriteFile(dir + "/" + name, "x"));
  }
  ASSERT_EQ(mkdir((dir + "/Sub").c_str(), 0700), 0);
  struct Case {
    const char* pattern;
    Names expected;
  } cases[] = {
      {"*.*", {".", "..", "a.bmp", "ab.bmp", "B.BMP", "c.bmpx", "readme", "Sub", "x.tar.gz"}},
      {"*", {".", "..", "a.bmp", "ab.bmp", "B.BMP", "c.bmpx", "readme", "Sub", "x.tar.gz"}},
      {"*.bmp", {"a.bmp", "ab.bmp", "B.BMP"}},
      {"?.bmp", {"a.bmp", "B.BMP"}},
      {"??.bmp", {"ab.bmp"}},
      {"*.BMP?", {"c.bmpx"}},
      {"README", {"readme"}},
      {"readme.*", {"readme"}},  // the extension may be missing
      {"*.", {".", "..", "readme", "Sub"}},
      {"*.gz", {"x.tar.gz"}},
      {"x*z", {"x.tar.gz"}},
      {"sub", {"Sub"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Find(dir + "/" + c.pattern), c.expected) << c.pattern;
  }
  // No match is reported by the first call itself, not by a search that turns out empty.
  for (const char* none : {"*.pcx", "?.bm", "a.bmp?", "zz*"}) {
    WIN32_FIND_DATAA data;
    EXPECT_EQ(FindFirstFileA((dir + "/" + none).c_str(), &data), INVALID_HANDLE_VALUE) << none;
  }
}

TEST(KernelFind, ReportsFoldersFirstDotsAndAttributes) {
  std::string dir = MakeScratchDir("attrs");
  ASSERT_TRUE(WriteFile(dir + "/file.txt", "12345"));
  ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0700), 0);
  std::vector<DWORD> attributes;
  // Backslashes separate folders as well.
  Names names = Find(dir + "\\*.*", &attributes);
  // Must stop the test on a mismatch, because the attributes are indexed up to 3 below.
  ASSERT_EQ(names, (Names{".", "..", "file.txt", "folder"}));
  EXPECT_TRUE(attributes[0] & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(attributes[1] & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(attributes[2] & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(attributes[3] & FILE_ATTRIBUTE_DIRECTORY);

  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA((dir + "/FILE.TXT").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, "file.txt");  // the found name only, as stored
  EXPECT_EQ(data.nFileSizeLow, 5u);
  // An exact name gives a single hit. Asking again after the end keeps failing and does not
  // restart the search, and closing works once.
  EXPECT_FALSE(FindNextFileA(search, &data));
  EXPECT_FALSE(FindNextFileA(search, &data));
  EXPECT_TRUE(FindClose(search));
  EXPECT_FALSE(FindClose(search));

  EXPECT_EQ(GetFileAttributesA((dir + "/folder").c_str()) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesA((dir + "/File.Txt").c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributesA((dir + "/nothing").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(KernelFind, MissingOrUnreadableFolderFails) {
  std::string dir = MakeScratchDir("missing");
  WIN32_FIND_DATAA data;
  EXPECT_EQ(FindFirstFileA((dir + "/nowhere/*.*").c_str(), &data), INVALID_HANDLE_VALUE);
  // A path ending in a separator has no pattern to search for, which is a failure even though the
  // folder exists.
  EXPECT_EQ(FindFirstFileA((dir + "/").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(FindFirstFileA(nullptr, &data), INVALID_HANDLE_VALUE);
  ASSERT_TRUE(WriteFile(dir + "/plain", ""));
  // A plain file standing where the folder should be fails like a missing folder.
  EXPECT_EQ(FindFirstFileA((dir + "/plain/*").c_str(), &data), INVALID_HANDLE_VALUE);
}

// Runs each test in a folder of its own as the current folder.
class KernelNames : public ::testing::Test {
 protected:
  // The old folder has to be remembered before changing away from it, as TearDown returns there.
  void SetUp() override {
    char buf[4096];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    saved = buf;
    dir = MakeScratchDir("names");
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  void TearDown() override {
    EXPECT_EQ(chdir(saved.c_str()), 0);
    // The environment belongs to the whole process, so a drive left set would change how later
    // tests map their names.
    unsetenv("LANTERN_DRIVE_Q");
  }
  std::string saved, dir;
};

TEST_F(KernelNames, MapsSeparatorsDrivesAndCase) {
  ASSERT_EQ(mkdir("Pictures", 0700), 0);
  ASSERT_EQ(mkdir("Pictures/Old", 0700), 0);
  ASSERT_TRUE(WriteFile("Pictures/Old/Cat.BMP", "c"));
  ASSERT_TRUE(WriteFile("Pictures/old.txt", "o"));
  setenv("LANTERN_DRIVE_Q", dir.c_str(), 1);
  // Names are resolved part by part against the disk. In pictures\gone\cat.bmp the first part is
  // found as Pictures, gone is not found, and from there on the spelling is kept with the
  // separators turned.
  struct Case {
    const char* name;
    std::string expected;
  } cases[] = {
      {"Pictures\\Old\\Cat.BMP", "Pictures/Old/Cat.BMP"},
      {"pictures\\old\\cat.bmp", "Pictures/Old/Cat.BMP"},
      {"PICTURES/OLD/CAT.BMP", "Pictures/Old/Cat.BMP"},
      {".\\pictures\\OLD.TXT", "./Pictures/old.txt"},
      {"pictures\\old\\new.bmp", "Pictures/Old/new.bmp"},      // a new file in a folder found by case
      {"pictures\\gone\\cat.bmp", "Pictures/gone/cat.bmp"},    // the rest stays as spelled
      {"q:\\pictures\\old\\cat.bmp", dir + "/Pictures/Old/Cat.BMP"},
      {"Q:pictures", dir + "/Pictures"},                       // a drive's own folder
      {"Q:", dir},
      {"\\", "/"},
      {"\\tmp", "/tmp"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(HostPath(c.name), c.expected) << c.name;
  // Without its variable a drive stands for the root.
  EXPECT_EQ(HostPath("Z:\\etc"), "/etc");
  // A null name maps to an empty path, just as the empty name does.
  EXPECT_EQ(HostPath(nullptr), "");
}

TEST_F(KernelNames, SearchGoesThroughTheMapping) {
  ASSERT_EQ(mkdir("Textures", 0700), 0);
  ASSERT_TRUE(WriteFile("Textures/Wood.tga", "w"));
  // Both the folder part and the pattern ignore case, while the reported name keeps its stored
  // spelling.
  EXPECT_EQ(Find("textures\\*.TGA"), (Names{"Wood.tga"}));
  setenv("LANTERN_DRIVE_Q", dir.c_str(), 1);
  EXPECT_EQ(Find("Q:\\TEXTURES\\w*"), (Names{"Wood.tga"}));
  // Without a separator after the colon the search runs in the folder the drive stands for.
  EXPECT_EQ(Find("Q:*.*"), (Names{".", "..", "Textures"}));
}

TEST_F(KernelNames, FopenMapsNamesAndRefusesFolders) {
  ASSERT_EQ(mkdir("Data", 0700), 0);
  ASSERT_TRUE(WriteFile("Data/List.lst", "a.bmp\r\n"));
  FILE* f = win::fopen("data\\LIST.LST", "rt");
  ASSERT_NE(f, nullptr);
  char line[32] = {};
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  // The carriage return survives, so text mode does not translate line ends here.
  EXPECT_STREQ(line, "a.bmp\r\n");
  fclose(f);

  // Cleared first so that EISDIR can be credited to the next call. The C library on Linux may open
  // a folder for reading, so the refusal has to come from the mapping layer.
  errno = 0;
  EXPECT_EQ(win::fopen("data", "rb"), nullptr);
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(win::fopen("DATA\\", "r"), nullptr);
  EXPECT_EQ(win::fopen("data", "wb"), nullptr);
  EXPECT_EQ(win::fopen("missing.bmp", "rb"), nullptr);
  EXPECT_EQ(win::fopen(nullptr, "rb"), nullptr);

  FILE* out = win::fopen("DATA\\new.lst", "w");
  ASSERT_NE(out, nullptr);
  fclose(out);
  // Asks the host with its exact spelling, proving that the file went into the existing Data and
  // not into a new folder named DATA.
  EXPECT_EQ(access("Data/new.lst", F_OK), 0);

  // The C library's remove can delete folders as well as files; here a folder must be refused and
  // stay in place.
  EXPECT_NE(win::remove("data"), 0);
  EXPECT_EQ(access("Data", F_OK), 0);
  EXPECT_EQ(win::remove("data\\NEW.LST"), 0);
  EXPECT_NE(access("Data/new.lst", F_OK), 0);
  EXPECT_NE(win::remove("data\\NEW.LST"), 0);
}

TEST_F(KernelNames, LongNamesAreHandledSafely) {
  std::string name(70000, 'a');
  // Puts a separator at every hundredth character, so the single parts are short and it is the
  // total of 70000 that exceeds host path limits.
  for (size_t i = 100; i < name.size(); i += 100) name[i] = '\\';
  EXPECT_EQ(win::fopen(name.c_str(), "rb"), nullptr);
  EXPECT_EQ(GetFileAttributesA(name.c_str()), INVALID_FILE_ATTRIBUTES);
  WIN32_FIND_DATAA data;
  EXPECT_EQ(FindFirstFileA((name + "\\*.*").c_str(), &data), INVALID_HANDLE_VALUE);
  // Mapping swaps separators one for one and must not cut the name short.
  EXPECT_EQ(HostPath(name.c_str()).size(), name.size());
}

TEST(KernelTemp, TempPathEndsInASeparator) {
  char out[MAX_PATH];
  DWORD n = GetTempPathA(sizeof out, out);
  std::string expected = lantern_test::TempDir() + "/";
  EXPECT_EQ(n, expected.size());
  EXPECT_EQ(std::string(out), expected);
  char tiny[3] = {'x', 'x', 'x'};
  // A buffer that is too small is left untouched and the result includes the terminator: for a
  // path like /tmp/ that is 6, against 5 on success.
  EXPECT_EQ(GetTempPathA(sizeof tiny, tiny), expected.size() + 1);  // the size needed
  EXPECT_EQ(tiny[0], 'x');
}

TEST(KernelTemp, TempFileIsNewPrivateAndUnique) {
  std::string dir = MakeScratchDir("temp");
  char first[MAX_PATH], second[MAX_PATH];
  // Number 0 asks for a free number to be picked and the file to be created. The prefix is cut to
  // three characters, so lanx gives lan.
  UINT a = GetTempFileNameA(dir.c_str(), "lanx", 0, first);
  UINT b = GetTempFileNameA(dir.c_str(), "lanx", 0, second);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(std::string(first), std::string(second));
  char hex[16];
  std::snprintf(hex, sizeof hex, "%X", a);
  // The returned number appears in the name as upper-case hex without padding, so 0x1F would give
  // lan1F.tmp.
  EXPECT_EQ(std::string(first), dir + "/lan" + hex + ".tmp");
  struct stat st;
  ASSERT_EQ(lstat(first, &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(KernelTemp, TempFileNeverTakesAnExistingFileOrLink) {
  std::string dir = MakeScratchDir("templink");
  std::string victim = dir + "/victim";
  ASSERT_TRUE(WriteFile(victim, "precious"));
  // The first names it will try are taken: a link, a dangling link, a file
  // spelled in other case.
  ASSERT_EQ(symlink(victim.c_str(), (dir + "/tFFF0.tmp").c_str()), 0);
  // Creating a file through a dangling link would make its target appear, which is why nothing is
  // checked for absence below.
  ASSERT_EQ(symlink((dir + "/nothing").c_str(), (dir + "/tFFF1.tmp").c_str()), 0);
  ASSERT_TRUE(WriteFile(dir + "/Tfff2.TMP", "other"));
  win::kernel::SetNextTempNumber(0xFFF0);
  char out[MAX_PATH];
  // FFF0 and FFF1 are links and FFF2 is taken in another case, so the fourth try, FFF3, is the
  // first free one.
  EXPECT_EQ(GetTempFileNameA(dir.c_str(), "t", 0, out), 0xFFF3u);
  EXPECT_EQ(std::string(out), dir + "/tFFF3.tmp");
  EXPECT_EQ(lantern_test::ReadFile(victim), "precious");
  EXPECT_NE(access((dir + "/nothing").c_str(), F_OK), 0);
  EXPECT_EQ(lantern_test::ReadFile(dir + "/Tfff2.TMP"), "other");
  // The numbers wrap round past 0xFFFF, skipping 0.
  ASSERT_TRUE(WriteFile(dir + "/tFFFF.tmp", ""));
  win::kernel::SetNextTempNumber(0xFFFF);
  // FFFF is taken and 0 is the failure result, so the next number tried is 1.
  EXPECT_EQ(GetTempFileNameA(dir.c_str(), "t", 0, out), 1u);
  // A folder that is not there gives no file.
  EXPECT_EQ(GetTempFileNameA((dir + "/none").c_str(), "t", 0, out), 0u);
}

TEST(KernelTemp, CallersNumberOnlyFormsTheName) {
  char out[MAX_PATH];
  // With a number given, no file is made and the folder need not exist; the name is returned in
  // the platform's spelling, unmapped.
  EXPECT_EQ(GetTempFileNameA("C:\\work", "pre", 0x1A2B, out), 0x1A2Bu);
  EXPECT_STREQ(out, "C:\\work\\pre1A2B.tmp");
  // A folder name of 300 characters can't fit into MAX_PATH, which is 260.
  EXPECT_EQ(GetTempFileNameA(std::string(300, 'd').c_str(), "p", 0, out), 0u);
}

}  // namespace
