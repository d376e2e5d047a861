// The main of every test program. Each test program runs in an environment of
// its own: a fresh profile folder (so no test reads or writes the user's
// lantern.ini or corvo.ini), the headless host, and the object runtime in
// strict mode, where a wrong release aborts and the blocks still allocated at
// exit are listed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "corvokit/corvokit.h"
#include "tests/common/testenv.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  lantern_test::SetUpProcessEnvironment();
  CvSetStrict(1);
  CvReportLiveBlocksAtExit(1);
  return RUN_ALL_TESTS();
}
