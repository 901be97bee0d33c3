#pragma once
// What tells the film, print and camera operations of the store apart.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "lumidrex/stocksync/FetcherState.h"

namespace lumidrex::platform::fetcher {

struct KindInfo {
  std::int32_t check;
  std::int32_t fetch;
  std::int32_t verify;
  void (state::*progress)(const progress_t&);
  void (state::*profiles)(const profile_info_t&);
  const char* plural;        // "films": "Start checking updates films ..."
  const char* singular;      // "film": "Checking film profiles finished ..."
  const char* title;         // "Film": "Film Profiles update error[%i]: %s"
  const char* verify_title;  // "Film": "%i Film Profiles could not be verified..."
  bool id_in_download;       // test mode: " (id)" after the caption of download records
  bool id_in_verify;         // ... and of verification records
  std::string (platform::User::*cache_dir)(bool relative) const;
  // Reads a profile file as the kind's LUT reader does, without its cache: true when it holds
  // data (film and print: every payload; camera: its payload).
  bool (*valid)(const std::string& path, const std::string& cache_dir);
};

extern const KindInfo kFilms;
extern const KindInfo kPrints;
extern const KindInfo kCameras;

// Single-precision percentage truncated toward zero; 0 for nothing or no total, and the
// largest count for values beyond it.
inline std::uint64_t truncate_percent(float percent) {
  if (!(percent > 0.0f)) return 0;
  if (percent >= 18446744073709551615.0f) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(percent);
}
inline std::uint64_t percent_of(std::uint64_t done, std::uint64_t total) {
  if (total == 0) return 0;
  return truncate_percent(static_cast<float>(done) / static_cast<float>(total) * 100.0f);
}

// Ids of the stored profiles of a kind.
std::vector<std::string> storage_ids(platform::film::ProfileStorage* storage);
std::vector<std::string> storage_ids(platform::camera::ProfileStorage* storage);

}  // namespace lumidrex::platform::fetcher
