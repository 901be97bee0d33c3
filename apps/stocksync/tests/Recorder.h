/*
 * Collects what a fetcher store emits so that a test can compare it afterwards. The constructor
 * hooks up every signal with a direct connection, so each handler runs on the emitting thread and
 * appends a copy under one mutex. Readers take the same mutex and get a whole copy, so they may be
 * called while other threads still push. Tests usually start the work, call wait_for with a
 * condition on those copies, then compare.
 */
#pragma once
// Records every record a store publishes, on the thread that pushes it, in push order.

#include <QCoreApplication>
#include <QObject>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "lumidrex/stocksync/FetcherState.h"
#include "lumidrex/testing/Wait.h"

namespace lumidrex::test {

namespace fetcher = platform::fetcher;

// {type, kind, value} of an action.
using Action = std::vector<std::uint64_t>;

class Recorder : public QObject {
 public:
  explicit Recorder(fetcher::state& store) {
    const auto direct = Qt::DirectConnection;
    connect(
        &store, &fetcher::state::actions, this,
        [this](const fetcher::action_t& a) {
          // The inner lambda may capture by reference because add runs it before returning.
          add([&] { actions_.push_back({std::uint64_t(a.type), std::uint64_t(a.kind), a.value}); });
        },
        direct);
    connect(
        &store, &fetcher::state::errors, this,
        [this](const fetcher::error_t& e) { add([&] { errors_.push_back(e); }); }, direct);
    // The outer lambda is gone once the constructor ends, so the connected one copies the name
    // pointer. It must therefore outlive the recorder, as the string literals below do.
    const auto progress = [&](const char* name, void (fetcher::state::*signal)(const fetcher::progress_t&)) {
      connect(
          &store, signal, this,
          [this, name](const fetcher::progress_t& p) { add([&] { progress_[name].push_back(p.percent); }); }, direct);
    };
    progress("film", &fetcher::state::film_progress);
    progress("print", &fetcher::state::print_progress);
    progress("camera", &fetcher::state::camera_progress);
    progress("bundle", &fetcher::state::bundle_progress);
    const auto profiles = [&](const char* name, void (fetcher::state::*signal)(const fetcher::profile_info_t&)) {
      connect(
          &store, signal, this,
          [this, name](const fetcher::profile_info_t& p) {
            add([&] { profiles_[name].push_back(std::to_string(p.status) + " " + p.id + " " + p.caption); });
          },
          direct);
    };
    profiles("film", &fetcher::state::film_profiles);
    profiles("print", &fetcher::state::print_profiles);
    profiles("camera", &fetcher::state::camera_profiles);
  }

  std::vector<Action> actions() const { return locked(actions_); }
  std::vector<fetcher::error_t> errors() const { return locked(errors_); }
  // The lookup works on a temporary copy, so an unknown kind gives an empty list and adds no key
  // to progress_.
  std::vector<std::uint64_t> progress(const std::string& kind) const { return locked(progress_)[kind]; }
  std::vector<std::string> profiles(const std::string& kind) const { return locked(profiles_)[kind]; }

  std::size_t count(const Action& action) const {
    std::size_t n = 0;
    // The comparison adds 0 or 1, so only actions equal in type, kind and value count.
    for (const auto& a : actions()) n += a == action;
    return n;
  }
  // "code message" of each error.
  std::vector<std::string> error_lines() const {
    std::vector<std::string> lines;
    for (const auto& e : errors()) lines.push_back(std::to_string(e.error.value()) + " " + e.error.message());
    return lines;
  }

  // Waits up to timeout for done, handling the main thread's events meanwhile.
  static bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds timeout = kWaitLimit) {
    return wait_until(done, timeout, [] { QCoreApplication::processEvents(); });
  }

 private:
  template <class F>
  void add(F f) {
    // f runs with the mutex held and must not call a reader of this class, which would lock it
    // again.
    std::lock_guard lock(mutex_);
    f();
  }
  template <class T>
  T locked(const T& value) const {
    std::lock_guard lock(mutex_);
    return value;
  }

  mutable std::mutex mutex_;
  std::vector<Action> actions_;
  std::vector<fetcher::error_t> errors_;
  std::map<std::string, std::vector<std::uint64_t>> progress_;
  std::map<std::string, std::vector<std::string>> profiles_;
};

}  // namespace lumidrex::test
