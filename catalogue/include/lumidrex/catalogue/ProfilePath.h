#pragma once
// Where a profile record's local path points.

#include <string>

#include "lumidrex/core/Error.h"

namespace lumidrex::platform {

// The file named by a record's local_path (relative to the container folder, "/" or "\"
// separators, a leading separator allowed), normalised. 605 unless it lies inside the
// container's "LUTs" folder; nothing is opened.
expected<std::string> profile_file_path(const std::string& container_dir, const std::string& local_path);

}  // namespace lumidrex::platform
