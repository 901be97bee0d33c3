// StockSync's tests run inside one Application, as the program does (offscreen platform).
#include <gtest/gtest.h>
#include <unistd.h>

#include "lumidrex/ui/Application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A modal box left open would wait for ever: end the test process instead.
  ::alarm(300);
  Application app(argc, argv, QStringLiteral("StockSync tests"));
  return RUN_ALL_TESTS();
}
