#pragma once
// Time helpers. Times are never converted to local time.

#include <ctime>
#include <string>

namespace lumidrex {

// Seconds since 1970-01-01 00:00:00 UTC.
std::time_t current_utc_time();
// "%Y-%m-%d %H:%M:%S %Z" of the time broken down in UTC.
std::string time_to_text(std::time_t time);
// "%Y-%m-%d" of the time broken down in UTC.
std::string date_to_text(std::time_t time);

}  // namespace lumidrex
