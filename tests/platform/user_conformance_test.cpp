// The headless host end to end: the conformance program run as a process
// with a script, checked through its log, its exit code and its snapshots.
// This pins the script commands, the log lines, the virtual clock and the
// program entry glue.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/common/testenv.h"

namespace {

// Runs the conformance program through the shell with its settings passed as environment
// variables, then judges it from outside by its exit code, its log and the files it leaves.
// RunProgram makes a scratch folder, stores the script there, waits for the process and reads the
// log once it has ended. Log lines start with the virtual clock, which script waits move forward,
// so whole logs can be compared as exact text.
struct Outcome {
  int exitCode = -1;
  std::string log;
};

// Runs the conformance program with `script` (none when empty) and the
// given extra environment ("NAME=value ...").
Outcome RunProgram(const std::string& script, const std::string& extraEnv = "") {
  std::string dir = lantern_test::MakeScratchDir("conformance");
  std::string logPath = dir + "/log.txt";
  // Paths are wrapped in single quotes and so must not contain one. extraEnv goes in as it is,
  // which leaves it to the caller to quote values, as the snapshot test does.
  std::string command = "cd '" + dir + "' && env LANTERN_HOST=headless LANTERN_LOG='" + logPath + "' " + extraEnv;
  // An empty script adds no LANTERN_SCRIPT at all, which is a different case from a script file
  // with nothing in it.
  if (!script.empty()) {
    lantern_test::WriteFile(dir + "/script.txt", script);
    command += " LANTERN_SCRIPT='" + dir + "/script.txt'";
  }
  command += " '" LANTERN_USER_CONFORMANCE "' 2>/dev/null";
  int status = std::system(command.c_str());
  Outcome r;
  // WEXITSTATUS has meaning only after a normal exit, so a shell ended by a signal gives -1.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.log = lantern_test::ReadFile(logPath);
  return r;
}

TEST(UserConformance, ScriptDrivesTheProgramAndTheLogShowsWhatAUserSees) {
  std::string dir = lantern_test::MakeScratchDir("files");
  lantern_test::WriteFile(dir + "/a.bmp", "x");
  lantern_test::WriteFile(dir + "/b.bmp", "x");
  // Comments and blank lines count in the numbers that script errors report: bogus is the
  // sixteenth line and appears as script-error 16.
  std::string script =
      "# a comment, then a blank line\n"
      "\n"
      "menu 104\n"
      "answer yes\n"
      "menu 102\n"
      "menu 102\n"
      "menu 101\n"
      "wait 3000\n"
      "wait 3000\n"
      "click left 10 20\n"
      "click right\n"
      "during-draw 5 key space\n"
      "menu 100\n"
      "menu 100\n"
      "control 11 click\n"
      "bogus\n"
      "files " + dir + " a.bmp b.bmp\n"
      "menu 103\n"
      "menu 103\n"
      "menu 105\n"
      "control 11 text abcdef\n"
      "key enter\n"
      "minimize\n"
      "restore\n"
      "drop " + dir + "/a.bmp\n"
      "menu 9001\n"
      "menu 4242\n";
  Outcome r = RunProgram(script);
  EXPECT_EQ(r.exitCode, 3);
  // The folder as the program sees it (\tmp\...), as the log quotes it.
  std::string dq;
  // The program sees backslashes and the log escapes them, so a slash becomes two: /tmp/x is
  // expected as \\tmp\\x.
  for (char c : dir) dq += c == '/' ? std::string("\\\\") : std::string(1, c);
  // The clock stands still except during waits: the tick at 5000 falls inside the second wait,
  // which ends at 6000. A right click without a position lands in the middle of the 510x344 client
  // area, at 255 172.
  std::string expected =
      "0 window \"Conformance\" client=510x344\n"
      "0 menu 104 grey\n"
      "0 messagebox caption=\"Conformance\" icon=question buttons=yesno text=\"Go on?\" answer=yes\n"
      "0 title \"yes\"\n"
      "0 messagebox caption=\"Conformance\" icon=question buttons=yesno text=\"Go on?\" answer=yes\n"
      "5000 title \"tick\"\n"
      "6000 title \"left 10 20\"\n"
      "6000 title \"right 255 172\"\n"
      "6000 title \"drawn 5\"\n"
      "6000 title \"drawn 20\"\n"
      "6000 script-error 15 \"no dialog is open\"\n"
      "6000 script-error 16 \"unknown command bogus\"\n"
      "6000 file-dialog open title=\"Open File\" filter=1 answer=\"" + dq + " a.bmp b.bmp\"\n"
      "6000 title \"open " + dq + " a.bmp b.bmp\"\n"
      "6000 file-dialog open title=\"Open File\" answer=cancel\n"
      "6000 title \"open cancelled\"\n"
      "6000 dialog-open 100 \"Name\"\n"
      "6000 dialog-close 100 result=1\n"
      "6000 title \"dialog 1 abcd\"\n"
      "6000 client 0x0\n"
      "6000 client 510x344\n"
      "6000 drop \"" + dq + "\\\\a.bmp\"\n"
      "6000 title \"dropped 1\"\n"
      "6000 help \"lantern.hlp\" index\n"
      "6000 script-error 27 \"no menu item 4242\"\n"
      "6000 help \"lantern.hlp\" quit\n"
      "6000 exit 3\n";
  EXPECT_EQ(r.log, expected);
}

TEST(UserConformance, WithoutAScriptTheClockRunsToEachTimerThenTheWindowCloses) {
  // The screen setting shows in the client size: 398x260 here against 510x344 in the runs without
  // it.
  Outcome r = RunProgram("", "LANTERN_SCREEN=800x600");
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.log, "0 window \"Conformance\" client=398x260\n0 exit 3\n");
  // A timer left running is waited for before the close.
  r = RunProgram("menu 101\n");
  EXPECT_EQ(r.log, "0 window \"Conformance\" client=510x344\n0 exit 3\n") << "the script's end closes at once";
}

TEST(UserConformance, ExitFromInsideTheProgramIsLogged) {
  Outcome r = RunProgram("menu 106\n");
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(r.log, "0 window \"Conformance\" client=510x344\n0 exit 5\n");
}

TEST(UserConformance, SnapshotsOnRequestAndOnEveryChangeWhenIdle) {
  std::string shots = lantern_test::MakeScratchDir("shots");
  std::string out = lantern_test::MakeScratchDir("snap") + "/view.ppm";
  Outcome r = RunProgram("snapshot " + out + "\nmenu 100\nwait 10\nsnapshot /no/such/folder/x.png\n",
                     "LANTERN_SNAPSHOTS='" + shots + "'");
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_TRUE(std::filesystem::exists(out));
  EXPECT_TRUE(std::filesystem::exists(shots + "/0001.png")) << r.log;
  EXPECT_TRUE(std::filesystem::exists(shots + "/0002.png")) << "the drawing changed the pixels again";
  EXPECT_NE(r.log.find("script-error 4 \"cannot write /no/such/folder/x.png\""), std::string::npos) << r.log;
}

TEST(UserConformance, UnknownHostAndUnreadableScriptStopAtOnce) {
  std::string dir = lantern_test::MakeScratchDir("bad");
  std::string command = "env LANTERN_HOST=nosuch '" LANTERN_USER_CONFORMANCE "' 2>/dev/null";
  int status = std::system(command.c_str());
  // A shell answers 126 or 127 when it cannot start a program, so 1 shows that the program itself
  // ran and refused.
  EXPECT_EQ(WEXITSTATUS(status), 1);
  command = "env LANTERN_HOST=headless LANTERN_SCRIPT='" + dir + "/missing' '" LANTERN_USER_CONFORMANCE "' 2>/dev/null";
  status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
