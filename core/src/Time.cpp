/*
 * Reads the clock and formats times as UTC text, whatever the local time zone.
 */
#include "lumidrex/core/Time.h"

#include <iomanip>
#include <sstream>

namespace lumidrex {
namespace {
std::string format_utc(std::time_t time, const char* format) {
  std::tm broken{};
  // gmtime_r fills the caller's struct, so concurrent calls don't share a static buffer.
  gmtime_r(&time, &broken);
  std::ostringstream out;
  out << std::put_time(&broken, format);
  return out.str();
}
}  // namespace

std::time_t current_utc_time() { return std::time(nullptr); }

std::string time_to_text(std::time_t time) { return format_utc(time, "%Y-%m-%d %H:%M:%S %Z"); }

std::string date_to_text(std::time_t time) { return format_utc(time, "%Y-%m-%d"); }

}  // namespace lumidrex
