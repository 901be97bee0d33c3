#pragma once
// The state file handed to CubeForge: created exclusively, removed with this object.

#include <filesystem>
#include <string>
#include <string_view>

#include "lumidrex/core/Error.h"

namespace lumidrex::ofx::impl {

class StateFile {
 public:
  StateFile() = default;
  StateFile(const StateFile&) = delete;
  StateFile& operator=(const StateFile&) = delete;
  // Removes the file, if one was created.
  ~StateFile();

  // Creates "<container id>_<seconds since 1970>_XXXXXX.lxpreset" in folder with mode 0600
  // (mkstemps) and writes text into it. 400 with the reason when either fails; the file is
  // then removed at once.
  Error create(const std::filesystem::path& folder, const std::string& container_id, std::string_view text);

  const std::string& path() const { return path_; }

 private:
  void remove();

  std::string path_;
};

}  // namespace lumidrex::ofx::impl
