// StockSync's tests run inside one Application, as the program does (offscreen platform).
#include <gtest/gtest.h>

#include "lumidrex/testing/Wait.h"
#include "lumidrex/ui/Application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A modal box left open would wait for ever: a test still running after its limit ends the
  // process instead.
  ::testing::UnitTest::GetInstance()->listeners().Append(new lumidrex::test::AlarmPerTest(std::chrono::seconds(300)));
  Application app(argc, argv, QStringLiteral("StockSync tests"));
  return RUN_ALL_TESTS();
}
