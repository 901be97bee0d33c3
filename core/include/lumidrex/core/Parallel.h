#pragma once
// Host loops shared out over threads.

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace lumidrex {

// Calls work(first, end) for consecutive shares of [0, count), one per hardware thread (at most
// count), this thread taking one; when a thread cannot be started, this thread also takes the
// shares left. Returns when every share is done. work must not throw.
template <class Work>
void parallel_shares(std::uint64_t count, const Work& work) {
  if (count == 0) return;
  const std::uint64_t workers = std::clamp<std::uint64_t>(std::thread::hardware_concurrency(), 1, count);
  std::vector<std::thread> threads;
  std::uint64_t started = 1;
  try {
    for (; started < workers; ++started)
      threads.emplace_back(work, count * started / workers, count * (started + 1) / workers);
  } catch (const std::system_error&) {
  }
  work(0, count / workers);
  if (started < workers) work(count * started / workers, count);
  for (auto& t : threads) t.join();
}

}  // namespace lumidrex
