#pragma once
// Starting the companion programs of the plug-in bundle: CubeForge with the look as a state
// file, StockSync to update the profiles. Both wait until the program has exited.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace lumidrex {
struct State;
namespace platform {
class User;
}
}  // namespace lumidrex

namespace lumidrex::ofx {

// <installation>/Contents/apps/<name>
std::filesystem::path companion_program(const std::filesystem::path& installation, const char* name);

// The programs exit with -1 (read as 255) only after they have shown the failure in their own
// error box: that status is not reported again.
inline constexpr int kReportedExitStatus = 255;

struct CompanionResult {
  bool started = false;  // the program ran and was waited for
  int exit_status = -1;  // its exit status when it ran (an exit with -1 reads 255)
  // The host's error message (also its id); empty when all went well or the program showed its
  // own error (kReportedExitStatus). Form: "CubeForge: " or "StockSync: ", the failure's text
  // and, but for exceptions, the tail naming the program.
  std::string message;
};

// Writes look (the pages' values, not a render's animated copy) as a state file of mode 0600,
// created exclusively in the temporary folder as "<container id>_<seconds>_XXXXXX.lxpreset",
// starts CubeForge on it and deletes it once CubeForge has exited. A file that cannot be
// created or written completely starts nothing. QT_SCALE_FACTOR=1 is set for the child only.
CompanionResult open_cubeforge(const State& look, const platform::User* user,
                               const std::filesystem::path& installation);

struct StockSyncLaunch {
  const platform::User* user = nullptr;  // without one nothing starts, and nothing is reported
  std::string title;                      // the effect's full name
  std::uint32_t tool_mask = 0;            // without tool::print_media, print media are switched off
  std::filesystem::path installation;
  // Called once StockSync has exited, or when it could not be started: empty the film and
  // camera profile caches.
  std::function<void()> clear_profile_caches;
  // Called before returning, whether or not StockSync ran: the pages reload their lists.
  std::function<void()> reload_profiles;
};

// Starts StockSync and waits for it ("--published-mode" while LUMIDREX_TEST_MODE_PROFILES is
// set, "--disable-print-media" per the tool mask).
CompanionResult open_stocksync(const StockSyncLaunch& launch);

}  // namespace lumidrex::ofx
