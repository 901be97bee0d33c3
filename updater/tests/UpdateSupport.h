#pragma once
// Shared pieces of the fetcher and update manager tests: an event recorder for job records,
// a wait with a time limit, and profile records as the server lists them.

#include <gtest/gtest.h>

#include <QFuture>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "lumidrex/testing/Wait.h"
#include "lumidrex/updater/Fetcher.h"

namespace lumidrex::test {

// Decimal FNV-1a 64 of the ids "f1", "f2" and "f3", worked out with Python.
inline constexpr const char* kF1 = "619397813985486904";
inline constexpr const char* kF2 = "619401112520371537";
inline constexpr const char* kF3 = "619400013008743326";

// The events of one record as lines: "started ID", "fetched ID LOCAL_PATH", "error CODE TEXT",
// "complete"; progress calls separately.
class EventLog {
 public:
  using Progress = std::array<std::uint64_t, 4>;

  void attach(network::FetchRecord& record) {
    record.on_started([this](const network::ProfileInfoProtocol& p) { add("started " + p.id); })
        .on_fetched([this](const network::ProfileInfoProtocol& p) { add("fetched " + p.id + " " + p.local_path); })
        .on_error([this](const Error& e) { add("error " + std::to_string(e.value()) + " " + e.message()); })
        .on_progress([this](std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) {
          std::lock_guard lock(mutex_);
          progress_.push_back({a, b, c, d});
        })
        .on_complete([this] { add("complete"); });
  }
  network::Fetcher::Attach attacher() {
    return [this](network::FetchRecord& r) { attach(r); };
  }

  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::vector<Progress> progress() const {
    std::lock_guard lock(mutex_);
    return progress_;
  }

 private:
  void add(const std::string& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
  }
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::vector<Progress> progress_;
};

// Waits for a future to finish; a failure of the test when it does not within the limit.
template <class T>
void wait_for(const QFuture<T>& completion) {
  ASSERT_TRUE(finished_within(completion)) << "not finished within " << kWaitLimit.count() << " s";
}

// Names of the files in a folder (not its subfolders), sorted.
inline std::vector<std::string> file_names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    if (e.is_regular_file()) names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A film or print profile as the server lists it, by default with the size of the files the
// tests serve ("profile A").
inline nlohmann::json listed_film(const std::string& id, const std::string& url, int revision = 1,
                                  bool published = true, bool video = true, std::uint64_t size = 9) {
  return {{"id", id},
          {"author", "a"},
          {"caption", "Caption " + id},
          {"maintainer", "m"},
          {"revision", revision},
          {"url", url},
          {"file_size", size},
          {"datetime", 1700000000},
          {"is_published", published},
          {"is_video_enabled", video}};
}

}  // namespace lumidrex::test
