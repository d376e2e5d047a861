// The slide show and the file dialogs as a user meets them: the built
// `lantern` on the headless host, driven by a script on the virtual clock,
// judged by the titles in its log, its message boxes, its snapshots and the
// files it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/lanternrun.h"
#include "tests/common/testenv.h"
#include "tests/fixtures/bmpwriter.h"

using lantern_test::LanternResult;
using lantern_test::LanternRun;
using lantern_test::LogLine;
using lantern_test::RunLantern;

namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 32;

// Each picture is one colour, so a snapshot tells which one is shown.
struct Sample {
  const char* name;
  uint32_t colour;
};
const Sample kSamples[] = {
    {"p1.bmp", 0xC02020}, {"p2.bmp", 0x20A040}, {"p3.bmp", 0x2040C0}, {"p4.bmp", 0xD0C020},
    {"one picture.bmp", 0x808000}, {"two  blanks.bmp", 0x008080},
};

uint32_t ColourOf(const std::string& name) {
  for (const Sample& s : kSamples)
    if (name == s.name) return s.colour;
  return 0xFFFFFFFF;
}

// A fresh folder holding every sample picture.
std::string SampleFolder() {
  std::string folder = lantern_test::MakeScratchDir("show");
  for (const Sample& s : kSamples) {
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, s.colour);
    EXPECT_TRUE(lantern_test::WriteFile(folder + "/" + s.name, fixtures::MakeBmp(kWidth, kHeight, 24, pixels)));
  }
  return folder;
}

// The text inside a logged quotation.
std::string Unquote(const std::string& quoted) {
  std::string out;
  for (size_t i = 1; i + 1 < quoted.size(); i++) {
    if (quoted[i] == '\\' && i + 2 < quoted.size()) i++;
    out += quoted[i];
  }
  return out;
}

// The window titles in order, as the program set them.
std::vector<std::string> Titles(const LanternResult& r) {
  std::vector<std::string> out;
  for (const LogLine& l : r.Lines("title ")) out.push_back(Unquote(l.text.substr(6)));
  return out;
}

// The titles without their folders: which pictures were shown, in order.
std::vector<std::string> Shown(const LanternResult& r) {
  std::vector<std::string> out;
  for (const std::string& t : Titles(r)) out.push_back(t.substr(t.find_last_of('\\') + 1));
  return out;
}

std::vector<unsigned long> TitleTimes(const LanternResult& r) {
  std::vector<unsigned long> out;
  for (const LogLine& l : r.Lines("title ")) out.push_back(l.time);
  return out;
}

// The program's name of a host folder (no drive mapping is set).
std::string ProgramFolder(const std::string& hostFolder) {
  std::string out = std::filesystem::path(hostFolder).lexically_normal().string();
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

const char kCannotLoad[] = "messagebox caption=\"Lantern\" icon=error buttons=ok text=\"Cannot load file\" answer=ok";

// The snapshot shows the picture of that name.
void ExpectShows(const LanternResult& r, const std::string& snapshot, const std::string& name) {
  lantern_test::Snapshot s = lantern_test::ReadSnapshot(r.folder + "/" + snapshot);
  ASSERT_TRUE(s.ok) << snapshot << "\n" << r.Text();
  EXPECT_EQ(s.At(4, 4), ColourOf(name)) << snapshot << " should show " << name << "\n" << r.Text();
  EXPECT_EQ(s.At(kWidth - 2, kHeight - 3), ColourOf(name)) << snapshot << " should show " << name;
}

void ExpectNoScriptErrors(const LanternResult& r) {
  EXPECT_TRUE(r.Lines("script-error").empty()) << r.Text();
  EXPECT_EQ(r.exitCode, 0) << r.Text();
}

// Runs the program in a fresh folder of samples.
LanternResult RunWithSamples(const std::vector<std::string>& arguments, const std::string& script) {
  LanternRun run;
  run.folder = SampleFolder();
  run.arguments = arguments;
  run.script = script;
  return RunLantern(run);
}

using Names = std::vector<std::string>;
using Times = std::vector<unsigned long>;

}  // namespace

// --- The show's steps --------------------------------------------------------------------------------

TEST(ShowSteps, ThreeEntriesOnePassEndAsSoonAsTheThirdIsDrawn) {
  LanternResult r = RunWithSamples(
      {"-d5", "p1.bmp", "p2.bmp", "p3.bmp"},
      "wait 1\nsnapshot s1.png\n"
      "wait 5000\nsnapshot s2.png\n"
      "wait 5000\nsnapshot s3.png\n"
      // One millisecond after the third picture the show is over: Stop and
      // Continue are grey, and Run starts the list again.
      "menu 2006\nmenu 2007\nmenu 2005\nwait 1\n");
  ExpectNoScriptErrors(r);
  EXPECT_EQ(Shown(r), (Names{"p1.bmp", "p2.bmp", "p3.bmp", "p1.bmp"})) << r.Text();
  EXPECT_EQ(TitleTimes(r), (Times{0, 5000, 10000, 10001})) << r.Text();
  EXPECT_TRUE(r.Has("menu 2006 grey")) << r.Text();
  EXPECT_TRUE(r.Has("menu 2007 grey")) << r.Text();
  ExpectShows(r, "s1.png", "p1.bmp");
  ExpectShows(r, "s2.png", "p2.bmp");
  ExpectShows(r, "s3.png", "p3.bmp");
}

TEST(ShowSteps, PassesAndDelays) {
  struct Case {
    std::vector<std::string> options;
    const char* script;
    Names shown;
    unsigned long spacing;
  };
  const Case cases[] = {
      {{"-r2"}, "", {"p1.bmp", "p2.bmp", "p3.bmp", "p1.bmp", "p2.bmp", "p3.bmp"}, 5000},
      {{"-r0"}, "", {"p1.bmp", "p2.bmp", "p3.bmp"}, 5000},
      {{"-r-3"}, "", {"p1.bmp", "p2.bmp", "p3.bmp"}, 5000},
      // Without end: still going after seven pictures, until Stop.
      {{"-r-1"}, "wait 32000\nmenu 2006\nwait 20000\n", {"p1.bmp", "p2.bmp", "p3.bmp", "p1.bmp", "p2.bmp", "p3.bmp", "p1.bmp"}, 5000},
      // No delay: the platform's shortest timer period.
      {{"-d0", "-r2"}, "", {"p1.bmp", "p2.bmp", "p3.bmp", "p1.bmp", "p2.bmp", "p3.bmp"}, 10},
  };
  std::string folder = SampleFolder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[0]);
    LanternRun run;
    run.folder = folder;
    run.arguments = c.options;
    if (c.options[0] != "-d0") run.arguments.push_back("-d5");
    for (const char* name : {"p1.bmp", "p2.bmp", "p3.bmp"}) run.arguments.push_back(name);
    run.script = c.script;
    LanternResult r = RunLantern(run);
    ExpectNoScriptErrors(r);
    EXPECT_EQ(Shown(r), c.shown) << r.Text();
    Times expected;
    for (size_t i = 0; i < c.shown.size(); i++) expected.push_back(i * c.spacing);
    EXPECT_EQ(TitleTimes(r), expected) << r.Text();
  }
}

// The list comes from List > Add, so the show waits for Run; a left click
// first turns it backward, and stepping back from the first entry leaves the
// list at once.
TEST(ShowSteps, ALeftClickBeforeRunGoesBackwardFromTheFirstEntry) {
  struct Case {
    const char* repeat;
    Names shown;
  };
  const Case cases[] = {
      {"-r1", {"p1.bmp"}},
      {"-r2", {"p1.bmp", "p3.bmp", "p2.bmp", "p1.bmp"}},
  };
  std::string folder = SampleFolder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.repeat);
    LanternRun run;
    run.folder = folder;
    run.arguments = {c.repeat, "-d5"};
    run.script =
        "files . p1.bmp p2.bmp p3.bmp\nmenu 2001\n"
        "click left\nmenu 2005\nwait 20000\n"
        "menu 2006\n";  // grey: the show is over
    LanternResult r = RunLantern(run);
    ExpectNoScriptErrors(r);
    EXPECT_EQ(Shown(r), c.shown) << r.Text();
    EXPECT_TRUE(r.Has("menu 2006 grey")) << r.Text();
  }
}

// While P2 is shown the next entry is already P3: a left click then turns
// the show after P3.
TEST(ShowSteps, AClickTakesEffectOneStepLate) {
  LanternResult r =
      RunWithSamples({"-d5", "p1.bmp", "p2.bmp", "p3.bmp", "p4.bmp"}, "wait 5001\nclick left\nwait 30000\n");
  ExpectNoScriptErrors(r);
  EXPECT_EQ(Shown(r), (Names{"p1.bmp", "p2.bmp", "p3.bmp", "p2.bmp", "p1.bmp"})) << r.Text();
  EXPECT_EQ(TitleTimes(r), (Times{0, 5000, 10000, 15000, 20000})) << r.Text();
}

TEST(ShowSteps, ContinueAfterStopShowsTheNextPictureAtOnce) {
  LanternResult r = RunWithSamples({"-d5", "p1.bmp", "p2.bmp", "p3.bmp"},
                                   "wait 5001\nmenu 2006\n"
                                   "wait 20000\nsnapshot stopped.png\n"
                                   "menu 2007\nwait 1\nsnapshot continued.png\n");
  ExpectNoScriptErrors(r);
  EXPECT_EQ(Shown(r), (Names{"p1.bmp", "p2.bmp", "p3.bmp"})) << r.Text();
  EXPECT_EQ(TitleTimes(r), (Times{0, 5000, 25001})) << r.Text();
  ExpectShows(r, "stopped.png", "p2.bmp");
  ExpectShows(r, "continued.png", "p3.bmp");
}

// A list entry whose file is gone: its step comes after the first picture's
// delay, says "Cannot load file" and leaves the first picture and its title
// on show; the next picture follows one delay later.
TEST(ShowSteps, AMissingFileIsReportedAndTheShowGoesOn) {
  LanternRun run;
  run.folder = SampleFolder();
  ASSERT_TRUE(lantern_test::WriteFile(run.folder + "/show.lst", "p1.bmp\r\ngone.bmp\r\np2.bmp\r\n"));
  run.arguments = {"-d5", "@show.lst"};
  run.script = "wait 5001\nsnapshot during.png\nwait 5000\nsnapshot after.png\n";
  LanternResult r = RunLantern(run);
  ExpectNoScriptErrors(r);
  EXPECT_EQ(Shown(r), (Names{"p1.bmp", "p2.bmp"})) << r.Text();
  EXPECT_EQ(TitleTimes(r), (Times{0, 10000})) << r.Text();
  std::vector<LogLine> boxes = r.Lines("messagebox ");
  ASSERT_EQ(boxes.size(), 1u) << r.Text();
  EXPECT_EQ(boxes[0].text, kCannotLoad);
  EXPECT_EQ(boxes[0].time, 5000u);
  ExpectShows(r, "during.png", "p1.bmp");
  ExpectShows(r, "after.png", "p2.bmp");
}

// --- File > Open ---------------------------------------------------------------------------------------

TEST(OpenDialog, CancelRedrawsTheCurrentPictureUnchanged) {
  LanternResult r = RunWithSamples({},
                                   "files p1.bmp\nmenu 1001\nsnapshot opened.png\n"
                                   "cancel-files\nmenu 1001\nsnapshot cancelled.png\n");
  ExpectNoScriptErrors(r);
  EXPECT_EQ(Titles(r), (Names{ProgramFolder(r.folder) + "\\p1.bmp"})) << r.Text();
  ExpectShows(r, "opened.png", "p1.bmp");
  ExpectShows(r, "cancelled.png", "p1.bmp");
  // The picture was drawn again after the cancel (a drawing shows the wait cursor).
  bool cancelled = false, drawnAgain = false;
  for (const LogLine& l : r.log) {
    if (l.text == "file-dialog open title=\"Open File\" answer=cancel") cancelled = true;
    if (cancelled && l.text == "cursor wait") drawnAgain = true;
  }
  EXPECT_TRUE(drawnAgain) << r.Text();
}

TEST(OpenDialog, AFileThatCannotBeLoadedLeavesThePictureAndTheTitle) {
  LanternRun run;
  run.folder = SampleFolder();
  ASSERT_TRUE(lantern_test::WriteFile(run.folder + "/bad.bmp", "BM this is not a picture"));
  run.script = "files p1.bmp\nmenu 1001\nfiles bad.bmp\nmenu 1001\nsnapshot after.png\n";
  LanternResult r = RunLantern(run);
  ExpectNoScriptErrors(r);
  EXPECT_EQ(Shown(r), (Names{"p1.bmp"})) << r.Text();
  EXPECT_TRUE(r.Has(kCannotLoad)) << r.Text();
  ExpectShows(r, "after.png", "p1.bmp");
}

// The filter left selected in File > Open is the one List > Add selects.
TEST(OpenDialog, TheFilterChosenInOpenIsSelectedInAdd) {
  LanternResult r = RunWithSamples({}, "files -filter 3 p1.bmp\nmenu 1001\nfiles p2.bmp\nmenu 2001\n");
  ExpectNoScriptErrors(r);
  std::vector<LogLine> dialogs = r.Lines("file-dialog open ");
  ASSERT_EQ(dialogs.size(), 2u) << r.Text();
  EXPECT_NE(dialogs[0].text.find("title=\"Open File\" filter=3 "), std::string::npos) << dialogs[0].text;
  EXPECT_NE(dialogs[1].text.find("title=\"Add File\" filter=3 "), std::string::npos) << dialogs[1].text;
}

// --- List > Add and List > Save ----------------------------------------------------------------------

TEST(AddDialog, AMultipleSelectionAddsEveryNameInOrderBlanksIncluded) {
  LanternResult r =
      RunWithSamples({"-d0"}, "files . \"one picture.bmp\" \"two  blanks.bmp\" p3.bmp\nmenu 2001\nmenu 2005\nwait 100\n");
  ExpectNoScriptErrors(r);
  std::string folder = ProgramFolder(r.folder);
  EXPECT_EQ(Titles(r), (Names{folder + "\\one picture.bmp", folder + "\\two  blanks.bmp", folder + "\\p3.bmp"}))
      << r.Text();
}

// A full path that would not fit 259 characters is passed over; the names
// before and after it are added.
TEST(AddDialog, AFullPathTooLongIsPassedOver) {
  LanternRun run;
  run.folder = SampleFolder();
  const std::string deep(200, 'd');
  const std::string longName = std::string(40, 'n') + ".bmp";
  std::filesystem::create_directories(run.folder + "/" + deep);
  for (const std::string name : {"p1.bmp", "p2.bmp"})
    std::filesystem::copy_file(run.folder + "/" + name, run.folder + "/" + deep + "/" + name);
  std::filesystem::copy_file(run.folder + "/p3.bmp", run.folder + "/" + deep + "/" + longName);
  std::string folder = ProgramFolder(run.folder) + "\\" + deep;
  ASSERT_LE(folder.size() + 1 + 6, 259u);
  ASSERT_GT(folder.size() + 1 + longName.size(), 259u);
  run.arguments = {"-d0"};
  run.script = "files " + deep + " p1.bmp " + longName + " p2.bmp\nmenu 2001\nmenu 2005\nwait 100\n";
  LanternResult r = RunLantern(run);
  ExpectNoScriptErrors(r);
  EXPECT_EQ(Titles(r), (Names{folder + "\\p1.bmp", folder + "\\p2.bmp"})) << r.Text();
}

// Save writes every entry, one a line, in list order; after Clear, adding
// the saved list brings back the same entries in the same order. Saving
// again over the list (confirmed) replaces its content.
TEST(SaveDialog, ASavedListReadsBackAsTheSameEntries) {
  LanternRun run;
  run.folder = SampleFolder();
  ASSERT_TRUE(lantern_test::WriteFile(run.folder + "/old.lst", "old entry\r\n"));
  run.arguments = {"-d0"};
  run.script =
      "files . p3.bmp \"one picture.bmp\" p1.bmp\nmenu 2001\n"
      "files saved.lst\nmenu 2004\n"
      "files old.lst\nmenu 2004\nanswer yes\n"
      "menu 2003\nanswer yes\n"
      "files saved.lst\nmenu 2001\nmenu 2005\nwait 100\n";
  LanternResult r = RunLantern(run);
  ExpectNoScriptErrors(r);
  std::string folder = ProgramFolder(run.folder);
  Names entries = {folder + "\\p3.bmp", folder + "\\one picture.bmp", folder + "\\p1.bmp"};
  std::string expected;
  for (const std::string& e : entries) expected += e + "\r\n";
  EXPECT_EQ(lantern_test::ReadFile(run.folder + "/saved.lst"), expected);
  EXPECT_EQ(lantern_test::ReadFile(run.folder + "/old.lst"), expected);
  EXPECT_EQ(Titles(r), entries) << r.Text();
  EXPECT_TRUE(r.Lines("messagebox caption=\"Lantern\" icon=error").empty()) << r.Text();
  // Nothing is left beside the lists but the lists.
  size_t lists = 0;
  for (const auto& e : std::filesystem::directory_iterator(run.folder))
    if (e.path().extension() != ".bmp" && e.path().extension() != ".log" && e.path().extension() != ".script") lists++;
  EXPECT_EQ(lists, 2u);
}

// lantern.ini remembers the folder of the last confirmed Open or Add and of
// the last confirmed Save; a cancelled dialog writes nothing.
TEST(RememberedFolders, ConfirmedDialogsWriteTheirFolders) {
  std::string folder = SampleFolder();
  std::filesystem::create_directories(folder + "/pictures");
  std::filesystem::create_directories(folder + "/lists");
  std::filesystem::copy_file(folder + "/p1.bmp", folder + "/pictures/p1.bmp");
  struct Case {
    const char* script;
    const char* ini;  // the expected lantern.ini, with {} for the folder
  };
  const Case cases[] = {
      {"cancel-files\nmenu 1001\ncancel-files\nmenu 2001\n", ""},
      {"files pictures/p1.bmp\nmenu 1001\n", "[Paths]\r\nImages={}\\pictures\r\n"},
      {"files pictures/p1.bmp\nmenu 2001\nfiles lists/my.lst\nmenu 2004\ncancel-files\nmenu 2004\n",
       "[Paths]\r\nImages={}\\pictures\r\nFileLists={}\\lists\r\n"},
      // A multiple selection: its folder.
      {"files pictures p1.bmp p1.bmp\nmenu 2001\n", "[Paths]\r\nImages={}\\pictures\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    LanternRun run;
    run.folder = folder;
    std::string config = lantern_test::MakeScratchDir("config");
    run.environment = {{"LANTERN_CONFIG_DIR", config}};
    run.script = c.script;
    LanternResult r = RunLantern(run);
    ExpectNoScriptErrors(r);
    std::string expected = c.ini;
    for (size_t at; (at = expected.find("{}")) != std::string::npos;) expected.replace(at, 2, ProgramFolder(folder));
    std::string ini = std::filesystem::exists(config + "/lantern.ini") ? lantern_test::ReadFile(config + "/lantern.ini") : "";
    // The profile may write its own line ends; compare line by line.
    auto lines = [](std::string text) {
      Names out;
      std::string line;
      for (char ch : text) {
        if (ch == '\r') continue;
        if (ch == '\n') {
          out.push_back(line);
          line.clear();
        } else {
          line += ch;
        }
      }
      if (!line.empty()) out.push_back(line);
      return out;
    };
    EXPECT_EQ(lines(ini), lines(expected)) << r.Text();
  }
}
