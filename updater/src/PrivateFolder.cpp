#include "PrivateFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>

#include "lumidrex/core/Paths.h"

namespace lumidrex::common::profile::impl {

expected<std::filesystem::path> make_private_folder(const char* prefix) {
  std::string name = (temp_dir() / (std::string(prefix) + "XXXXXX")).string();
  if (!::mkdtemp(name.data())) {
    return unexpected(
        Error(ErrorCode::failure, format_error("Can't create %s: %s", name.c_str(), std::strerror(errno))));
  }
  return std::filesystem::path(name);
}

FolderGuard::~FolderGuard() {
  if (folder_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

}  // namespace lumidrex::common::profile::impl
