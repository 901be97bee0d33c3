// Widget tests run inside one Application, as the programs do (offscreen platform).
#include <gtest/gtest.h>
#include <unistd.h>

#include "lumidrex/ui/Application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A modal dialog left open would wait for ever: end the test process instead.
  ::alarm(120);
  Application app(argc, argv, QStringLiteral("Lumidrex UI tests"));
  return RUN_ALL_TESTS();
}
