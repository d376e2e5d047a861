// The program with pictures on its command line: the show that starts by
// itself, the options that shape it, and the menu states around it.
#include <gtest/gtest.h>

#include <cstdio>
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

struct Picture {
  const char* name;
  int width, height;
  uint32_t colour;  // 0xRRGGBB of the left half; the right half is its inverse
};

uint32_t PixelOf(const Picture& p, int x, int y) {
  (void)y;
  return x < p.width / 2 ? p.colour : (~p.colour & 0xFFFFFF);
}

const Picture kA = {"a.bmp", 120, 40, 0x2060A0};
const Picture kB = {"b.bmp", 140, 30, 0xC03010};
const Picture kC = {"c.bmp", 130, 50, 0x10A040};

std::string WritePictures(const std::vector<Picture>& pictures) {
  std::string folder = lantern_test::MakeScratchDir("show");
  for (const Picture& p : pictures) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < p.height; y++)
      for (int x = 0; x < p.width; x++) pixels.push_back(PixelOf(p, x, y));
    EXPECT_TRUE(lantern_test::WriteFile(folder + "/" + p.name, fixtures::MakeBmp(p.width, p.height, 24, pixels)));
  }
  return folder;
}

std::vector<std::string> Titles(const LanternResult& r) {
  std::vector<std::string> out;
  for (const LogLine& l : r.Lines("title ")) out.push_back(l.text.substr(6));
  return out;
}

std::vector<unsigned long> TitleTimes(const LanternResult& r) {
  std::vector<unsigned long> out;
  for (const LogLine& l : r.Lines("title ")) out.push_back(l.time);
  return out;
}

// The snapshot shows the picture exactly in its top-left corner (the fit may
// leave the client area one row short).
void ExpectPicture(const std::string& path, const Picture& p) {
  lantern_test::Snapshot s = lantern_test::ReadSnapshot(path);
  ASSERT_TRUE(s.ok) << path;
  ASSERT_GE(s.width, p.width);
  ASSERT_GE(s.height, p.height - 1);
  for (int y = 0; y < p.height - 1; y++)
    for (int x = 0; x < p.width; x++)
      if (s.At(x, y) != PixelOf(p, x, y)) {
        ADD_FAILURE() << p.name << " pixel " << x << "," << y << " is " << std::hex << s.At(x, y);
        return;
      }
}

std::string Quoted(const char* name) { return std::string("\"") + name + "\""; }

}  // namespace

TEST(ShellShow, TwoPicturesStartAShowOfOnePassFiveSecondsApart) {
  LanternRun run;
  run.folder = WritePictures({kA, kB});
  run.arguments = {"a.bmp", "b.bmp"};
  run.script =
      "wait 100\nsnapshot first.png\n"
      "wait 5000\nsnapshot second.png\n"
      "menu 2006\nmenu 2007\n";
  LanternResult r = RunLantern(run);
  EXPECT_EQ(r.exitCode, 0) << r.Text();
  EXPECT_EQ(Titles(r), (std::vector<std::string>{Quoted("a.bmp"), Quoted("b.bmp")})) << r.Text();
  std::vector<unsigned long> times = TitleTimes(r);
  ASSERT_EQ(times.size(), 2u);
  EXPECT_LT(times[0], 100u);
  EXPECT_GE(times[1] - times[0], 5000u);
  EXPECT_LT(times[1] - times[0], 5100u);
  ExpectPicture(r.folder + "/first.png", kA);
  ExpectPicture(r.folder + "/second.png", kB);
  // The show ended by itself: the ready state, where Stop and Continue are grey.
  EXPECT_TRUE(r.Has("menu 2006 grey")) << r.Text();
  EXPECT_TRUE(r.Has("menu 2007 grey")) << r.Text();
}

TEST(ShellShow, PassesAndDelayFromTheCommandLine) {
  struct Case {
    std::vector<std::string> options;
    const char* script;
    size_t titles;
    unsigned long spacing;  // between the first two pictures
  };
  const Case cases[] = {
      {{"-r2"}, "", 4, 5000},
      {{"-r0"}, "", 2, 5000},
      {{"-r-5"}, "", 2, 5000},
      {{"/R2", "-D7"}, "", 4, 7000},
      {{"-d0"}, "", 2, 0},
      {{"-d"}, "", 2, 0},
      // Without end until Stop.
      {{"-r-1", "-d1"}, "wait 5500\nmenu 2006\n", 6, 1000},
  };
  std::string folder = WritePictures({kA, kB});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[0]);
    LanternRun run;
    run.folder = folder;
    run.arguments = c.options;
    run.arguments.push_back("a.bmp");
    run.arguments.push_back("b.bmp");
    run.script = c.script;
    LanternResult r = RunLantern(run);
    EXPECT_EQ(r.exitCode, 0) << r.Text();
    std::vector<unsigned long> times = TitleTimes(r);
    ASSERT_EQ(times.size(), c.titles) << r.Text();
    EXPECT_GE(times[1] - times[0], c.spacing);
    EXPECT_LT(times[1] - times[0], c.spacing + 100);
  }
}

TEST(ShellShow, TheSizeOptionReducesTheWindow) {
  LanternRun run;
  run.folder = WritePictures({kA});
  run.arguments = {"-3abc", "a.bmp"};
  run.script = "wait 100\nsnapshot third.png\n";
  LanternResult r = RunLantern(run);
  lantern_test::Snapshot s = lantern_test::ReadSnapshot(r.folder + "/third.png");
  ASSERT_TRUE(s.ok) << r.Text();
  EXPECT_GE(s.height, kA.height / 3 - 1);
  EXPECT_LE(s.height, kA.height / 3);
  EXPECT_EQ(s.At(0, 0), kA.colour);
}

TEST(ShellShow, StopEnablesContinueAndAddGreysItAgain) {
  std::string folder = WritePictures({kA, kB, kC});
  struct Case {
    const char* script;
    bool continueGrey;
  };
  const Case cases[] = {
      {"wait 100\nmenu 2006\nmenu 2007\n", false},
      {"wait 100\nmenu 2006\nfiles c.bmp\nmenu 2001\nmenu 2007\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    LanternRun run;
    run.folder = folder;
    run.arguments = {"a.bmp", "b.bmp"};
    run.script = c.script;
    LanternResult r = RunLantern(run);
    EXPECT_EQ(r.Has("menu 2007 grey"), c.continueGrey) << r.Text();
    EXPECT_TRUE(r.Lines("script-error").empty()) << r.Text();
  }
}

// Minimised, the window neither draws nor sets the timer again: the show
// stalls in its running state until Stop and Continue.
TEST(ShellShow, MinimisingDuringAShowStallsIt) {
  LanternRun run;
  run.folder = WritePictures({kA, kB, kC});
  run.arguments = {"a.bmp", "b.bmp", "c.bmp"};
  run.script =
      "wait 100\nminimize\nwait 30000\nrestore\n"
      "menu 2005\n"              // still running: Run is grey
      "menu 2006\nmenu 2007\nwait 100\n";
  LanternResult r = RunLantern(run);
  EXPECT_EQ(r.exitCode, 0) << r.Text();
  std::vector<std::string> titles = Titles(r);
  ASSERT_EQ(titles.size(), 3u) << r.Text();
  EXPECT_EQ(titles[1], Quoted("b.bmp"));
  EXPECT_EQ(titles[2], Quoted("c.bmp"));
  EXPECT_GE(TitleTimes(r)[2], 30100u);
  EXPECT_TRUE(r.Has("menu 2005 grey")) << r.Text();
}

// The space key stops a drawing; the show's delay starts at once.
TEST(ShellShow, TheSpaceKeyCutsTheDrawingShort) {
  LanternRun run;
  run.folder = WritePictures({kA, kB});
  run.arguments = {"a.bmp", "b.bmp"};
  // The first picture is drawn before the script runs; the second is cut.
  run.script = "during-draw 5 key space\nwait 5200\nsnapshot cut.png\n";
  LanternResult r = RunLantern(run);
  lantern_test::Snapshot s = lantern_test::ReadSnapshot(r.folder + "/cut.png");
  ASSERT_TRUE(s.ok) << r.Text();
  EXPECT_EQ(s.At(0, 0), kB.colour);
  EXPECT_EQ(s.At(0, s.height - 1), 0xC0C0C0u);
  EXPECT_EQ(Titles(r).size(), 2u) << r.Text();
}

TEST(ShellShow, PaletteDisplayShowsTheShowToo) {
  LanternRun run;
  run.folder = WritePictures({kA});
  run.arguments = {"a.bmp"};
  run.displayBits = 8;
  run.script = "wait 100\nsnapshot eight.png\n";
  LanternResult r = RunLantern(run);
  EXPECT_EQ(r.exitCode, 0) << r.Text();
  lantern_test::Snapshot s = lantern_test::ReadSnapshot(r.folder + "/eight.png");
  ASSERT_TRUE(s.ok) << r.Text();
  EXPECT_NE(s.At(0, 0), 0xC0C0C0u);
}

// Window Options applies from the next picture: the window keeps its size
// and its content when the dialog closes.
TEST(ShellShow, WindowOptionsDoNotRedrawTheWindow) {
  LanternRun run;
  run.folder = WritePictures({kA});
  run.arguments = {"a.bmp"};
  run.script = "wait 100\nmenu 3002\ncontrol 203 click\ncontrol 1 click\nwait 100\nsnapshot after.png\n";
  LanternResult r = RunLantern(run);
  EXPECT_TRUE(r.Has("dialog-close 200 result=1")) << r.Text();
  EXPECT_EQ(r.Lines("client ").size(), 1u) << r.Text();
  ExpectPicture(r.folder + "/after.png", kA);
}

// Every argument reaches the program as it is: more than the 39 of a split
// command line, and names with blanks.
TEST(ShellShow, EveryArgumentArrivesWhole) {
  std::string folder = WritePictures({kA});
  ASSERT_EQ(std::rename((folder + "/a.bmp").c_str(), (folder + "/my picture.bmp").c_str()), 0);
  LanternRun run;
  run.folder = folder;
  run.arguments = {"-d0", "my picture.bmp"};
  LanternResult r = RunLantern(run);
  EXPECT_TRUE(r.Has("title \"my picture.bmp\"")) << r.Text();

  for (int i = 0; i < 44; i++) run.arguments.push_back("my picture.bmp");
  run.arguments.push_back("-x");
  r = RunLantern(run);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.Lines("messagebox").size(), 1u) << r.Text();
  EXPECT_TRUE(r.Lines("window ").empty()) << r.Text();
}
