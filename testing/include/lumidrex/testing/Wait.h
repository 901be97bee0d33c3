#pragma once
// Waits with a limit, so that a fault fails its test at once instead of hanging the run.

#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace lumidrex::test {

// The limit of a wait that ends in well under a second when all is well; generous for the
// sanitizer builds and a busy machine.
inline constexpr std::chrono::seconds kWaitLimit{60};

// Polls done every 5 ms, running pump first when given (the Qt event loop, say), until it holds
// or limit passes; whether it held.
inline bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = kWaitLimit,
                       const std::function<void()>& pump = {}) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (pump) pump();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Whether a future (std::future, std::shared_future or QFuture) is finished within limit.
template <class Future>
bool finished_within(const Future& future, std::chrono::milliseconds limit = kWaitLimit) {
  if constexpr (requires { future.isFinished(); }) {
    return wait_until([&] { return future.isFinished(); }, limit);
  } else {
    return future.wait_for(limit) == std::future_status::ready;
  }
}

// Ends the process with SIGALRM when one test runs longer than its limit: a modal loop or a
// wait inside the code under test that never ends stops the program, not the whole run.
// Append to the listeners in main.
class AlarmPerTest : public ::testing::EmptyTestEventListener {
 public:
  explicit AlarmPerTest(std::chrono::seconds limit) : limit_(limit) {}
  void OnTestStart(const ::testing::TestInfo&) override { ::alarm(static_cast<unsigned>(limit_.count())); }
  void OnTestEnd(const ::testing::TestInfo&) override { ::alarm(0); }

 private:
  std::chrono::seconds limit_;
};

}  // namespace lumidrex::test
