// Profile bundles: a zip archive extracted below a fresh folder. Nothing may land outside that
// folder, and no link may be made.
#include <cstdlib>
#include <filesystem>

#include "FuzzSupport.h"
#include "lumidrex/updater/ProfilesBundle.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumidrex::fuzz::set_up_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  const fs::path root = lumidrex::fuzz::scratch_dir() / "bundle";
  const fs::path folder = root / "extract";
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::create_directories(root);
  (void)lumidrex::common::profile::open_archive_buffer(data, size, folder.string(), [](float) {});
  for (const auto& entry : fs::directory_iterator(root)) {
    if (entry.path() != folder) std::abort();  // written beside the extraction folder
  }
  if (fs::exists(folder)) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_symlink()) std::abort();
    }
  }
  return 0;
}
