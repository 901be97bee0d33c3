#pragma once
// Platform folders and the checks that keep outside paths inside their folder.

#include <filesystem>
#include <string>
#include <string_view>

#include "lumidrex/core/Error.h"

namespace lumidrex {

// $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path local_app_data_dir();
// $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path config_dir();
// $TMPDIR, else /tmp.
std::filesystem::path temp_dir();

// A stored relative path with "\" or "/" separators, in the "/" form.
std::string normalize_separators(std::string_view path);

// base / relative, normalised; refused (605) when relative is absolute or leaves base.
expected<std::filesystem::path> resolve_inside(const std::filesystem::path& base, std::string_view relative);
// True when path, normalised, lies inside base (or is base).
bool is_inside(const std::filesystem::path& base, const std::filesystem::path& path);

}  // namespace lumidrex
