// File dialogs (result forms, filters, must-exist, overwrite prompt, buffer
// sizes), drops, help and the 3D-controls kit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/testing.h"
#include "platform/win.h"
#include "tests/common/testenv.h"
#include "tests/platform/user_fixture.h"

using namespace win;

namespace {

// Runs the common file dialogs, file drops, help and the 3D-controls calls against a scratch
// directory that programs see as drive D. Tests queue host paths as the user's choice, call the
// dialog, and check the DOS-style names written back to the caller's buffer. Requests, prompts and
// log lines are then read from the testing interface. The filter list is pairs of label and
// pattern, each ended by a NUL; the literal's own terminator supplies the extra NUL that closes
// the list.
const char kFilters[] =
    "Bitmap image files\0*.BMP;*.DIB;*.RLE\0Other image files\0*.PCX;*.GIF;*.TGA;*.IFF\0"
    "File lists\0*.LST\0All files\0*.*\0";

// Adds a drive to the window fixture: files created under the scratch directory come back from the
// dialogs as names under D:\.
class ShellTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    dir = lantern_test::MakeScratchDir("comdlg");
    for (const char* name : {"a.bmp", "b.pcx", "c.lst"}) lantern_test::WriteFile(dir + "/" + name, "x");
    setenv("LANTERN_DRIVE_D", dir.c_str(), 1);
  }
  // The variable belongs to the whole process, so it is removed here to keep the drive out of
  // later tests.
  void TearDown() override {
    unsetenv("LANTERN_DRIVE_D");
    UserTest::TearDown();
  }
  // Returns a request whose lpstrFile points into the member buffer. A later call refills that
  // buffer and may move it, so read one result before opening the next request. The size must be
  // at least 1. The 0x7f filling makes untouched bytes recognisable, and the leading NUL means no
  // file name is suggested.
  OPENFILENAMEA Open(DWORD flags, DWORD size) {
    buffer.assign(size, '\x7f');
    buffer[0] = '\0';
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = kFilters;
    // Filter indexes count from 1, so 2 is "Other image files".
    ofn.nFilterIndex = 2;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = size;
    ofn.lpstrTitle = "Add File";
    ofn.lpstrInitialDir = "D:\\";
    ofn.Flags = flags;
    return ofn;
  }
  std::string dir;
  std::vector<char> buffer;
};

TEST_F(ShellTest, OneFileComesBackAsItsFullPathAndTheFilterIndexGoesOut) {
  win::testing::QueueFileDialogResult({dir + "/a.bmp"}, 4);
  OPENFILENAMEA ofn = Open(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, 4096);
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  EXPECT_STREQ(ofn.lpstrFile, "D:\\a.bmp");
  // In D:\a.bmp the name starts at index 3 and the extension, after the dot, at index 5.
  EXPECT_EQ(ofn.nFileOffset, 3);
  EXPECT_EQ(ofn.nFileExtension, 5);
  EXPECT_EQ(ofn.nFilterIndex, 4u);
  const auto& shown = win::testing::FileDialogsShown();
  ASSERT_EQ(shown.size(), 1u);
  const auto& r = shown[0].request;
  EXPECT_EQ(r.title, "Add File");
  // The record keeps the index the program passed in, 2, while the structure now holds the 4 that
  // was chosen.
  EXPECT_EQ(r.filterIndex, 2);
  ASSERT_EQ(r.filters.size(), 4u);
  EXPECT_EQ(r.filters[1].first, "Other image files");
  EXPECT_EQ(r.filters[3].second, "*.*");
  EXPECT_EQ(r.initialDir.substr(0, dir.size()), dir);
  EXPECT_TRUE(r.fileMustExist);
  EXPECT_FALSE(r.multiSelect);
  EXPECT_NE(Log().find("file-dialog open title=\"Add File\" filter=4 answer=\"D:\\\\a.bmp\""), std::string::npos)
      << Log();
}

TEST_F(ShellTest, MultipleSelectionInBothForms) {
  win::testing::QueueFileDialogResult({dir + "/a.bmp", dir + "/b.pcx"});
  OPENFILENAMEA classic = Open(OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, 16384);
  ASSERT_TRUE(GetOpenFileNameA(&classic));
  // The classic form puts the directory and the names in one string separated by blanks; the
  // Explorer form below separates them by NULs.
  EXPECT_STREQ(classic.lpstrFile, "D:\\ a.bmp b.pcx");
  EXPECT_EQ(classic.nFilterIndex, 2u) << "no filter chosen: the program's stays";

  win::testing::QueueFileDialogResult({dir + "/a.bmp", dir + "/b.pcx"});
  OPENFILENAMEA explorer = Open(OFN_ALLOWMULTISELECT | OFN_EXPLORER, 16384);
  ASSERT_TRUE(GetOpenFileNameA(&explorer));
  const char expected[] = "D:\\\0a.bmp\0b.pcx\0";
  // A string compare would stop at the first NUL. sizeof takes in the literal's own terminator, so
  // the double NUL that ends the list is compared too.
  EXPECT_EQ(std::memcmp(explorer.lpstrFile, expected, sizeof expected), 0);
  EXPECT_EQ(explorer.nFileOffset, 4);
}

TEST_F(ShellTest, ScriptFilesWithBlanksInTheExplorerForm) {
  lantern_test::WriteFile(dir + "/x y.bmp", "x");
  // The quotes keep "x y.bmp" a single name, which works in this form because blanks do not
  // separate names.
  win::testing::PlayScript("files -filter 3 " + dir + " \"x y.bmp\" a.bmp\n");
  MSG m;
  // Pumping messages is what plays the script, so the files line is ready before the dialog opens.
  EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0)) << "the script ran, then the idle program was ended";
  OPENFILENAMEA ofn = Open(OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST, 16384);
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  const char expected[] = "D:\\\0x y.bmp\0a.bmp\0";
  EXPECT_EQ(std::memcmp(ofn.lpstrFile, expected, sizeof expected), 0);
  EXPECT_EQ(ofn.nFilterIndex, 3u);
}

TEST_F(ShellTest, ResultThatDoesNotFitFails) {
  win::testing::QueueFileDialogResult({dir + "/a.bmp"});
  OPENFILENAMEA ofn = Open(0, 8);  // "D:\a.bmp" needs 9 with its NUL
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(ofn.lpstrFile[0], '\0');
  EXPECT_EQ(buffer[1], '\x7f') << "nothing written past the cleared first byte";
  win::testing::QueueFileDialogResult({dir + "/a.bmp"});
  // The same result fits exactly: eight characters and the NUL.
  ofn = Open(0, 9);
  EXPECT_TRUE(GetOpenFileNameA(&ofn));
}

TEST_F(ShellTest, CancelMissingFilesAndTheOverwritePrompt) {
  OPENFILENAMEA ofn = Open(OFN_FILEMUSTEXIST, 260);
  EXPECT_FALSE(GetOpenFileNameA(&ofn)) << "nothing queued: the headless host cancels";
  win::testing::QueueFileDialogCancel();
  EXPECT_FALSE(GetOpenFileNameA(&ofn));

  // A missing file is refused and the user chooses again.
  win::testing::QueueFileDialogResult({dir + "/missing.bmp"});
  win::testing::QueueFileDialogResult({dir + "/b.pcx"});
  // A single call uses both queued results: the missing file is turned down because of
  // OFN_FILEMUSTEXIST, and the second choice is accepted.
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  EXPECT_STREQ(ofn.lpstrFile, "D:\\b.pcx");

  // Saving over an existing file asks first; No (the default) keeps the dialog up.
  OPENFILENAMEA save = Open(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, 260);
  save.lpstrTitle = "Save File List";
  win::testing::QueueFileDialogResult({dir + "/c.lst"});
  // The prompt gets its default No and the dialog asks again, but no further result is queued, so
  // the host cancels and the call fails.
  EXPECT_FALSE(GetSaveFileNameA(&save));
  ASSERT_EQ(win::testing::MessageBoxesShown().size(), 1u);
  EXPECT_EQ(win::testing::MessageBoxesShown()[0].caption, "Save File List");
  win::testing::QueueFileDialogResult({dir + "/c.lst"});
  win::testing::QueueMessageBoxAnswer(IDYES);
  EXPECT_TRUE(GetSaveFileNameA(&save));
  EXPECT_STREQ(save.lpstrFile, "D:\\c.lst");
  win::testing::QueueFileDialogResult({dir + "/new.lst"});
  EXPECT_TRUE(GetSaveFileNameA(&save)) << "a new file needs no prompt";
  // Two prompts in all: the one refused and the one answered yes.
  EXPECT_EQ(win::testing::MessageBoxesShown().size(), 2u);
}

TEST_F(ShellTest, DroppedFilesReachAWindowThatTakesThem) {
  HWND plain = MakeWindow("plain", WS_OVERLAPPEDWINDOW, 200, 200);
  // The window was made without WS_EX_ACCEPTFILES, so the host refuses the drop. DragAcceptFiles
  // further down turns acceptance on for the same window.
  EXPECT_FALSE(win::host::DropFiles(plain, {dir + "/a.bmp"}, POINT{0, 0}));
  HWND main = MakeWindow("Lantern", WS_OVERLAPPEDWINDOW, 200, 200, false, WS_EX_ACCEPTFILES);
  ASSERT_TRUE(win::host::DropFiles(main, {dir + "/a.bmp", dir + "/c.lst"}, POINT{0, 0}));
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, main, WM_DROPFILES, WM_DROPFILES, PM_REMOVE));
  HDROP drop = reinterpret_cast<HDROP>(m.wParam);
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0), 2u);
  char name[260];
  EXPECT_EQ(DragQueryFileA(drop, 1, name, sizeof name), 8u);
  EXPECT_STREQ(name, "D:\\c.lst");
  // A buffer of 4 holds three characters and the NUL; the return value counts the characters
  // copied.
  EXPECT_EQ(DragQueryFileA(drop, 0, name, 4), 3u) << "cut to the buffer";
  EXPECT_STREQ(name, "D:\\");
  EXPECT_EQ(DragQueryFileA(drop, 2, name, sizeof name), 0u);
  DragFinish(drop);
  EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0), 0u) << "a finished drop names nothing";
  DragAcceptFiles(plain, TRUE);
  EXPECT_TRUE(win::host::DropFiles(plain, {dir + "/b.pcx"}, POINT{0, 0}));
  EXPECT_NE(Log().find("drop \"D:\\\\a.bmp\" \"D:\\\\c.lst\"\n"), std::string::npos) << Log();
}

TEST_F(ShellTest, HelpOpensAtTheIndexAndQuitsOnlyWhatIsOpen) {
  HWND main = MakeWindow("Lantern", WS_OVERLAPPEDWINDOW, 200, 200);
  // Quitting help that was never opened still succeeds.
  EXPECT_TRUE(WinHelpA(main, "lantern.hlp", HELP_QUIT, 0));
  EXPECT_TRUE(WinHelpA(main, "lantern.hlp", HELP_INDEX, 0));
  EXPECT_TRUE(WinHelpA(main, "lantern.hlp", HELP_QUIT, 0));
  std::string expectedTail = "0 help \"lantern.hlp\" index\n0 help \"lantern.hlp\" quit\n";
  ASSERT_GE(Log().size(), expectedTail.size());
  EXPECT_EQ(Log().substr(Log().size() - expectedTail.size()), expectedTail);
  EXPECT_TRUE(Ctl3dRegister(nullptr));
  EXPECT_TRUE(Ctl3dAutoSubclass(nullptr));
  // A null brush means the kit supplies no colour of its own for the dialog.
  EXPECT_EQ(Ctl3dCtlColorEx(WM_CTLCOLORDLG, 0, 0), nullptr);
  EXPECT_TRUE(Ctl3dUnregister(nullptr));
}

}  // namespace
