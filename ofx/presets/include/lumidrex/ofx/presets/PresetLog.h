#pragma once
// Where the preset code reports problems; the plug-in points it at its support log.

#include <functional>
#include <string>
#include <string_view>

namespace lumidrex::ofx {

enum class PresetLogLevel { warning, error };

// One diagnostic line. An empty function writes to the shared log file instead (warnings
// as INFO lines, errors as ERROR lines).
using PresetLog = std::function<void(PresetLogLevel level, const std::string& text)>;

void write_preset_log(const PresetLog& log, PresetLogLevel level, const std::string& text);

// message with its first "%s" replaced by argument (message unchanged when it has none).
std::string fill_message(std::string_view message, std::string_view argument);

}  // namespace lumidrex::ofx
