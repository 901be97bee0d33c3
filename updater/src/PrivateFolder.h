#pragma once
// Private working folders in the temporary folder, for bundle downloads and extractions.
//
// A folder is locked (flock on the folder itself) from its making until this process removes
// it, and the kernel drops the lock when the process ends, however it ends: a folder that no
// process holds is one that a process killed during an update left behind
// (remove_stale_bundle_folders).

#include <filesystem>
#include <string>

#include "lumidrex/core/Error.h"

namespace lumidrex::common::profile::impl {

// Name prefixes of the folders.
inline constexpr const char* kDownloadFolderPrefix = "lumidrex-bundle-";
inline constexpr const char* kExtractFolderPrefix = "lumidrex-extract-";

// A new empty folder of mode 0700 named prefix + six random characters (mkdtemp), locked.
expected<std::filesystem::path> make_private_folder(const char* prefix);

// Removes the folder with everything in it, then drops this process's lock on it.
void remove_private_folder(const std::filesystem::path& folder);

// True for a file name that make_private_folder gives.
bool is_private_folder_name(const std::string& name);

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
