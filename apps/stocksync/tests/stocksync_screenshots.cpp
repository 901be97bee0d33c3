// Starts the loopback profile server with slow downloads and runs StockSync (the test
// program) against it on the current display, which saves during.png and after.png into the
// folder given. Run by scripts/stocksync_screenshots.sh under Xvfb; not a test.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "Scenario.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: stocksync_screenshots <folder>\n");
    return 2;
  }
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  std::filesystem::create_directories(out);
  lumidrex::test::Scenario scenario;
  scenario.serve("slow", 4);
  const auto report = scenario.root() / "report.jsonl";
  const pid_t pid =
      lumidrex::test::spawn({STOCKSYNC_TEST_PROGRAM, "-c", lumidrex::test::kContainer, "-t", "EmulsionFx"},
                            {"STOCKSYNC_TEST_CA_FILE=" + scenario.server.ca_file(),
                             "STOCKSYNC_TEST_SCREENSHOTS=" + out.string(), "STOCKSYNC_TEST_REPORT=" + report.string()});
  const int status = lumidrex::test::wait_exit_within(pid, std::chrono::seconds(120));
  std::ifstream in(report);
  for (std::string line; std::getline(in, line);) std::cout << line << "\n";
  const bool saved = std::filesystem::exists(out / "during.png") && std::filesystem::exists(out / "after.png");
  return status == 0 && saved ? 0 : 1;
}
