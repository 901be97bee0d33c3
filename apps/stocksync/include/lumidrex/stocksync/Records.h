#pragma once
// Records that StockSync's fetcher state store publishes, and the kinds of profile it handles.

#include <QMetaType>
#include <cstdint>
#include <string>

#include "lumidrex/core/Error.h"

namespace lumidrex {

// Profile kinds, used as a bit set: films are always on.
enum fetcher_mask_mode : int {
  fetcher_mask_films = 1,
  fetcher_mask_prints = 2,
  fetcher_mask_cameras = 4,
  fetcher_mask_all = 7,
};

// Number of kinds set in a mask.
int count_kinds(fetcher_mask_mode mask);

}  // namespace lumidrex

namespace lumidrex::platform::fetcher {

// Action types.
enum action_type : std::int32_t { action_request = 1, action_finished = 2, action_failed = 3 };

// Operations an action names.
enum action_kind : std::int32_t {
  kind_login = 1,
  kind_check_films = 2,
  kind_check_prints = 3,
  kind_check_cameras = 4,
  kind_fetch_films = 5,
  kind_fetch_prints = 6,
  kind_fetch_cameras = 7,
  kind_verify_films = 8,
  kind_verify_prints = 9,
  kind_verify_cameras = 10,
  kind_profiles_bundle = 11,
};

struct action_t {
  std::int32_t type = 0;
  std::int32_t kind = 0;
  std::uint64_t value = 0;
  bool operator==(const action_t&) const = default;
};

struct error_t {
  std::string title;  // main text of the error box when not empty
  Error error;
};

struct progress_t {
  std::uint64_t percent = 0;
};

// Status of a profile record.
enum profile_status : std::int32_t { profile_pending = 0, profile_fetched = 1 };

struct profile_info_t {
  std::int32_t status = profile_pending;
  std::string id;
  std::string caption;
};

}  // namespace lumidrex::platform::fetcher

Q_DECLARE_METATYPE(lumidrex::platform::fetcher::action_t)
Q_DECLARE_METATYPE(lumidrex::platform::fetcher::error_t)
Q_DECLARE_METATYPE(lumidrex::platform::fetcher::progress_t)
Q_DECLARE_METATYPE(lumidrex::platform::fetcher::profile_info_t)
