// Widget tests run inside one Application, as the programs do (offscreen platform).
#include <gtest/gtest.h>

#include "lumidrex/testing/Wait.h"
#include "lumidrex/ui/Application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A modal dialog left open would wait for ever: a test still running after its limit ends the
  // process instead.
  ::testing::UnitTest::GetInstance()->listeners().Append(new lumidrex::test::AlarmPerTest(std::chrono::seconds(120)));
  Application app(argc, argv, QStringLiteral("Lumidrex UI tests"));
  return RUN_ALL_TESTS();
}
