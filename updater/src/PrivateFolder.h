#pragma once
// Private working folders in the temporary folder, for bundle downloads and extractions.

#include <filesystem>
#include <string>

#include "lumidrex/core/Error.h"

namespace lumidrex::common::profile::impl {

// Name prefixes of the folders.
inline constexpr const char* kDownloadFolderPrefix = "lumidrex-bundle-";
inline constexpr const char* kExtractFolderPrefix = "lumidrex-extract-";

// A new empty folder of mode 0700 named prefix + six random characters (mkdtemp).
expected<std::filesystem::path> make_private_folder(const char* prefix);

// Removes its folder with everything in it when it goes out of scope.
class FolderGuard {
 public:
  explicit FolderGuard(std::filesystem::path folder) : folder_(std::move(folder)) {}
  FolderGuard(const FolderGuard&) = delete;
  FolderGuard& operator=(const FolderGuard&) = delete;
  ~FolderGuard();
  // Keeps the folder.
  void release() { folder_.clear(); }

 private:
  std::filesystem::path folder_;
};

}  // namespace lumidrex::common::profile::impl
