#include "lumidrex/core/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace lumidrex {
namespace {

// Every index is in exactly one share, whatever the count against the thread count.
TEST(ParallelShares, CoverEachIndexOnce) {
  for (const std::uint64_t count : {0u, 1u, 3u, 1000u, 100003u}) {
    SCOPED_TRACE(count);
    std::vector<std::atomic<int>> seen(count);
    parallel_shares(count, [&](std::uint64_t first, std::uint64_t end) {
      for (std::uint64_t i = first; i < end; ++i) ++seen[i];
    });
    std::uint64_t once = 0;
    for (const auto& s : seen) once += s == 1;
    EXPECT_EQ(once, count);
  }
}

}  // namespace
}  // namespace lumidrex
