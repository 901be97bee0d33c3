/*
 * Launches a helper program and blocks the caller until it has exited, turning a failure on the
 * way into one message for the host. Both public functions build the program's path and do their
 * work in a body passed to guarded, which owns the result and catches exceptions. The body names
 * the program to the launcher first, so a failure there comes before the check for a user. It then
 * prepares the arguments and calls run, where the exit callback delivers the status that decides
 * whether a message is needed.
 */
#include "lumidrex/ofx/companion/Companion.h"

#include <cstdlib>
#include <exception>
#include <sstream>
#include <utility>
#include <vector>

#include "StateFile.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/Launcher.h"
#include "lumidrex/core/Paths.h"
#include "lumidrex/core/User.h"
#include "lumidrex/ofx/tool/ToolBits.h"
#include "lumidrex/state/State.h"

namespace lumidrex::ofx {
namespace {

constexpr char cubeforge_prefix[] = "CubeForge: ";
constexpr char stocksync_prefix[] = "StockSync: ";

// Ends the message of a failure of the launch itself.
std::string tail(const std::filesystem::path& program) {
  return " \n\nLumidrex installation path: " + program.string() + " \n\n";
}

// For example, status 1 from CubeForge gives "CubeForge: Lumidrex error: CubeForge exited with
// status 1", followed by the tail with the path.
std::string failure(const char* prefix, const Error& error, const std::filesystem::path& program) {
  return prefix + error.message() + tail(program);
}

// Runs body; an exception becomes the message prefix + its text.
template <class Body>
CompanionResult guarded(const char* prefix, Body body) {
  // Kept outside the try block: what body stored before it threw, such as started, still reaches
  // the caller.
  CompanionResult result;
  try {
    body(result);
  } catch (const std::exception& e) {
    const std::string text = e.what();
    result.message = prefix + (text.empty() ? std::string("unknown error") : text);
  } catch (...) {
    result.message = prefix + std::string("unknown error");
  }
  return result;
}

// Starts the launcher's program with QT_SCALE_FACTOR=1 in its own environment, waits for it
// and reports a failed start or an exit status that the program did not report itself. after_exit
// runs once the program has ended or could not be started.
void run(platform::Launcher& launcher, const char* prefix, const std::filesystem::path& program,
         const std::vector<std::string>& arguments, const std::function<void()>& after_exit,
         CompanionResult& result) {
  launcher.set_arguments(arguments);
  launcher.set_environment(platform::child_environment({{"QT_SCALE_FACTOR", "1"}}));
  int status = -1;
  // Refers to locals of this function, so it may only be called while launcher.run() has not
  // returned.
  launcher.set_exit_callback([&](int, int code) {
    status = code;
    // CubeForge passes an empty function, and calling one of those would throw.
    if (after_exit) after_exit();
  });
  if (const Error error = launcher.run()) {
    result.message = failure(prefix, error, program);
    return;
  }
  result.started = true;
  result.exit_status = status;
  // Status 0 and 255 leave the message empty; a program killed by signal 9 reads 137 and gets one.
  if (status != 0 && status != kReportedExitStatus) {
    const Error exited(ErrorCode::failure, format_error("%s exited with status %d", program.filename().c_str(), status));
    result.message = failure(prefix, exited, program);
  }
}

}  // namespace

std::filesystem::path companion_program(const std::filesystem::path& installation, const char* name) {
  return installation / "Contents" / "apps" / name;
}

CompanionResult open_cubeforge(const State& look, const platform::User* user,
                               const std::filesystem::path& installation) {
  const auto program = companion_program(installation, "CubeForge");
  return guarded(cubeforge_prefix, [&](CompanionResult& result) {
    platform::Launcher launcher;
    if (const Error error = launcher.set_program(program.string())) {
      result.message = failure(cubeforge_prefix, error, program);
      return;
    }
    if (!user) {
      result.message = cubeforge_prefix + std::string("user container error") + tail(program);
      return;
    }
    // Nothing starts without the whole look on disk.
    const auto folder = temp_dir();
    // The first failure stays in error and the steps after it are skipped.
    Error error = make_directories(folder.string());
    std::ostringstream text;
    if (!error) error = look.save_state(text, *user);
    // Must outlive run: its destructor deletes the file that CubeForge works with, also when an
    // exception ends the body.
    impl::StateFile file;
    if (!error) error = file.create(folder, user->get_container_id(), text.view());
    if (error) {
      result.message = failure(cubeforge_prefix, error, program);
      return;
    }
    run(launcher, cubeforge_prefix, program,
        {"-c", user->get_container_id(), "--title", "Lumidrex CubeForge", "--gpu-lib-path", "",
         "--installation-path", installation.string(), "--profile-state-file", file.path(), "--scale-mode-off"},
        {}, result);
  });
}

CompanionResult open_stocksync(const StockSyncLaunch& launch) {
  const auto program = companion_program(launch.installation, "StockSync");
  auto result = guarded(stocksync_prefix, [&](CompanionResult& result) {
    platform::Launcher launcher;
    if (const Error error = launcher.set_program(program.string())) {
      result.message = failure(stocksync_prefix, error, program);
      return;
    }
    // The default result stands, without a message, where open_cubeforge reports an error; the
    // profile lists are still reloaded below.
    if (!launch.user) return;
    std::vector<std::string> arguments{"--container", launch.user->get_container_id(), "--title", launch.title,
                                       "--scale-mode-off"};
    // Being set is enough; the value is not looked at.
    if (std::getenv("LUMIDREX_TEST_MODE_PROFILES")) arguments.push_back("--published-mode");
    if (!tool::any(launch.tool_mask, tool::print_media)) arguments.push_back("--disable-print-media");
    run(launcher, stocksync_prefix, program, arguments, launch.clear_profile_caches, result);
  });
  // Placed after guarded so that it also runs when the launch failed or threw.
  if (launch.reload_profiles) launch.reload_profiles();
  return result;
}

}  // namespace lumidrex::ofx
