// The program as a user meets it: the built `lantern` on the headless host,
// driven by a script, judged by its event log, its snapshots and its exit code.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/common/lanternrun.h"
#include "tests/common/testenv.h"

using lantern_test::LanternResult;
using lantern_test::LanternRun;
using lantern_test::RunLantern;

namespace {

// Runs the built program once or more per test and judges it from outside. A test fills a
// LanternRun with arguments, a screen size or a script, and RunLantern returns the exit code, the
// event log and the folder that holds the snapshots. Log lines are then looked up by their
// beginning with Lines, or by their text with Has. Most failures print the whole log, since the
// program's inner state cannot be seen from here.
constexpr uint32_t kLightGrey = 0xC0C0C0;

std::string MenuGrey(int id) { return "menu " + std::to_string(id) + " grey"; }

// Every pixel of the snapshot has `colour`.
void ExpectUniform(const lantern_test::Snapshot& s, uint32_t colour) {
  // Ends only this helper on failure; the calling test goes on.
  ASSERT_TRUE(s.ok);
  for (int y = 0; y < s.height; y++)
    for (int x = 0; x < s.width; x++)
      if (s.At(x, y) != colour) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << s.At(x, y);
        // Stops at the first wrong pixel, so a wrong picture gives one failure and not thousands.
        return;
      }
}

}  // namespace

TEST(ShellStart, NoArgumentsOpensALightGreyWindowWithOnlyAddInTheListMenu) {
  LanternRun run;
  run.script =
      "snapshot empty.png\n"
      "menu 2002\nmenu 2003\nmenu 2004\nmenu 2005\nmenu 2006\nmenu 2007\n"
      "menu 2001\n";
  LanternResult r = RunLantern(run);
  EXPECT_EQ(r.exitCode, 0) << r.Text();
  // Half the default 1024 x 768 screen, less the frame, caption and menu bar.
  EXPECT_EQ(r.Lines("window ").size(), 1u) << r.Text();
  for (int id : {2002, 2003, 2004, 2005, 2006, 2007}) EXPECT_TRUE(r.Has(MenuGrey(id))) << id << "\n" << r.Text();
  EXPECT_FALSE(r.Has(MenuGrey(2001))) << r.Text();
  // Choosing a grey item is logged as grey and is not a script error.
  EXPECT_TRUE(r.Lines("script-error").empty()) << r.Text();
  lantern_test::Snapshot s = lantern_test::ReadSnapshot(r.folder + "/empty.png");
  ExpectUniform(s, kLightGrey);
  // A snapshot without width would pass the colour check without a single pixel compared.
  EXPECT_GT(s.width, 0);
}

TEST(ShellStart, AnInvalidOptionEndsTheProgramBeforeAnyWindow) {
  // Digits on either side of the sizes 1 to 4, an unknown letter, and each switch character alone.
  for (const char* option : {"-0", "-5", "-x", "-", "/"}) {
    SCOPED_TRACE(option);
    LanternRun run;
    run.arguments = {option};
    LanternResult r = RunLantern(run);
    // The exit code is 0 here too, so only the message box tells this ending from a normal one.
    EXPECT_EQ(r.exitCode, 0) << r.Text();
    EXPECT_TRUE(r.Has("messagebox caption=\"Lantern\" icon=error buttons=ok text=\"Invalid option '" +
                      std::string(option) + "'\" answer=ok"))
        << r.Text();
    EXPECT_TRUE(r.Lines("window ").empty()) << r.Text();
  }
}

TEST(ShellStart, APatternWithoutMatchesEndsAtOnceWithoutAMessage) {
  LanternRun run;
  run.arguments = {"*.bmp"};
  LanternResult r = RunLantern(run);
  EXPECT_EQ(r.exitCode, 0) << r.Text();
  EXPECT_TRUE(r.Lines("window ").empty()) << r.Text();
  EXPECT_TRUE(r.Lines("messagebox").empty()) << r.Text();
}

TEST(ShellStart, TheWindowIsHalfTheScreen) {
  LanternRun run;
  run.screen = "800x600";
  LanternResult r = RunLantern(run);
  ASSERT_EQ(r.Lines("window ").size(), 1u) << r.Text();
  // The client area is the 400 x 300 window less its frame, caption and menu.
  std::string line = r.Lines("window ")[0].text;
  int cw = 0, ch = 0;
  // Gives 2 only if the title matches and both numbers are read.
  ASSERT_EQ(std::sscanf(line.c_str(), "window \"Lantern\" client=%dx%d", &cw, &ch), 2) << line;
  // Bounds instead of exact sizes, since the frame, caption and menu take some of the 400 x 300:
  // fewer than 20 pixels across and fewer than 60 down.
  EXPECT_LT(cw, 400);
  EXPECT_GT(cw, 380);
  EXPECT_LT(ch, 300);
  EXPECT_GT(ch, 240);
}

TEST(ShellHelp, IndexOpensTheHelpFileAndClosingTheWindowClosesIt) {
  LanternRun run;
  run.script = "menu 9001\nmenu 1009\n";
  LanternResult r = RunLantern(run);
  EXPECT_EQ(r.exitCode, 0) << r.Text();
  std::vector<lantern_test::LogLine> help = r.Lines("help ");
  // Must stop the test on failure, because the two entries are indexed next. Their order matters:
  // the index opens before the quit.
  ASSERT_EQ(help.size(), 2u) << r.Text();
  EXPECT_EQ(help[0].text, "help \"lantern.hlp\" index");
  EXPECT_EQ(help[1].text, "help \"lantern.hlp\" quit");
}

// The modal dialogs as the log shows them: each opens from its command and
// closes with the result of the button chosen.
TEST(ShellDialogs, ModalDialogsCloseWithTheirButtonsResults) {
  struct Case {
    const char* script;
    const char* open;
    const char* close;
  };
  // Control 1 closes a dialog with 1. Control 2, or Escape in the About box, closes it with 0.
  const Case cases[] = {
      {"menu 9009\ncontrol 1 click\n", "dialog-open 400 \"About Lantern\"", "dialog-close 400 result=1"},
      {"menu 9009\nkey escape\n", "dialog-open 400 \"About Lantern\"", "dialog-close 400 result=0"},
      {"menu 3001\ncontrol 1 click\n", "dialog-open 100 \"Display Options\"", "dialog-close 100 result=1"},
      {"menu 3001\ncontrol 2 click\n", "dialog-open 100 \"Display Options\"", "dialog-close 100 result=0"},
      {"menu 3002\ncontrol 203 click\ncontrol 1 click\n", "dialog-open 200 \"Window Options\"",
       "dialog-close 200 result=1"},
      {"menu 3002\ncontrol 2 click\n", "dialog-open 200 \"Window Options\"", "dialog-close 200 result=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    LanternRun run;
    run.script = c.script;
    LanternResult r = RunLantern(run);
    EXPECT_TRUE(r.Has(c.open)) << r.Text();
    EXPECT_TRUE(r.Has(c.close)) << r.Text();
    // A control number that the dialog lacks would show up here, even if the dialog still closed.
    EXPECT_TRUE(r.Lines("script-error").empty()) << r.Text();
    EXPECT_EQ(r.exitCode, 0);
  }
}

TEST(ShellDialogs, DisplayOptionsUnlimitedDisablesTheCountAndMinusOneComesBackUnlimited) {
  LanternRun run;
  run.script =
      // Specify -1: the next opening shows Unlimited with the count disabled.
      "menu 3001\ncontrol 103 text -1\ncontrol 1 click\n"
      "menu 3001\ncontrol 103 text 5\ncontrol 102 click\ncontrol 103 text 3\ncontrol 1 click\n";
  LanternResult r = RunLantern(run);
  std::vector<lantern_test::LogLine> errors = r.Lines("script-error");
  ASSERT_EQ(errors.size(), 1u) << r.Text();
  EXPECT_EQ(errors[0].text, "script-error 5 \"control 103 takes no text\"");
}

TEST(ShellDialogs, InformationWindowOpensAndClosesFromItsMenuItem) {
  LanternRun run;
  // The item works as a toggle: open, close, open, and then Escape closes the second window. That
  // makes two openings and two closings.
  run.script = "menu 3003\nmenu 3003\nmenu 3003\nkey escape\n";
  LanternResult r = RunLantern(run);
  EXPECT_EQ(r.exitCode, 0) << r.Text();
  EXPECT_EQ(r.Lines("dialog-open 500 \"Image Information\"").size(), 2u) << r.Text();
  EXPECT_EQ(r.Lines("dialog-close 500").size(), 2u) << r.Text();
}
