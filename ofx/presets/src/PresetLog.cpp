/*
 * Sends a preset diagnostic to the caller's function or, without one, to the shared log, and fills
 * the one placeholder of a message.
 */
#include "lumidrex/ofx/presets/PresetLog.h"

#include "lumidrex/core/Log.h"

namespace lumidrex::ofx {

void write_preset_log(const PresetLog& log, PresetLogLevel level, const std::string& text) {
  if (log) {
    log(level, text);
  } else if (level == PresetLogLevel::error) {
    // Passing text as an argument keeps its percent signs from being read as format directives.
    log_error(true, "%s", text.c_str());
  } else {
    log_info("%s", text.c_str());
  }
}

std::string fill_message(std::string_view message, std::string_view argument) {
  std::string text(message);
  const auto at = text.find("%s");
  // An argument that itself holds "%s" is not expanded again.
  if (at != std::string::npos) text.replace(at, 2, argument);
  return text;
}

}  // namespace lumidrex::ofx
