/*
 * Keeps one process-wide set of test hooks and lets before_modal see each box before run_modal
 * blocks.
 */
#include "lumidrex/stocksync/TestHooks.h"

namespace lumidrex::stocksync {

TestHooks& test_hooks() {
  static TestHooks hooks;
  return hooks;
}

int run_modal(QMessageBox& box) {
  if (test_hooks().before_modal) test_hooks().before_modal(box);
  return box.exec();
}

}  // namespace lumidrex::stocksync
