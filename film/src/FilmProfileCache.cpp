/*
 * Loads film profiles, which hold up to kSlots tables from one file, and shares them through a
 * cache. get_in_container resolves a stored path and checks the cache folder, get looks the
 * profile up by key, and load reads the file and fills the slots in payload order. A slot without
 * a payload stays null, so users of a profile test has_exposures or the result of get_lut before
 * relying on a table.
 */
#include "lumidrex/film/FilmProfileCache.h"

#include <filesystem>

#include "lumidrex/catalogue/ProfilePath.h"
#include "lumidrex/catalogue/XmpLutFile.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/core/Paths.h"
#include "lumidrex/film/CameraProfile.h"
#include "lumidrex/gpu/CLutInput.h"
#include "lumidrex/gpu/CLutTransform.h"

namespace lumidrex {

FilmProfile::FilmProfile(const void* command_queue, CLut::Type target_type, const StreamColorSpace& color_space,
                         std::int32_t kind)
    : Command(command_queue, default_wait_until_completed),
      color_space_(color_space),
      kind_(kind),
      target_type_(target_type) {}

FilmProfile::~FilmProfile() = default;

Error FilmProfile::load(const platform::XmpLutFile& file) {
  const auto& payloads = file.get_payloads();
  // Payloads past kSlots are ignored, and a shorter file leaves the remaining slots untouched: one
  // payload fills slot 0 only.
  for (std::size_t i = 0; i < payloads.size() && i < kSlots; ++i) {
    CLutSquareInput input(get_command_queue());
    // An error here leaves the earlier slots filled, so a profile whose load failed must be
    // dropped, as FilmProfileCache::load does.
    if (const Error error = input.load_from_image(payloads[i])) return error;
    luts_[i] = CameraProfile::make_transform(get_command_queue(), input, target_type_, 0, color_space_, kind_);
  }
  return ok();
}

std::shared_ptr<CLut> FilmProfile::get_lut(std::size_t index) const {
  // Null stands both for an index out of range and for a slot the file did not fill.
  return index < kSlots ? luts_[index] : nullptr;
}

// False as soon as one of the three slots is empty, even if the others hold tables.
bool FilmProfile::has_exposures() const { return luts_[kUnder] && luts_[kNormal] && luts_[kOver]; }

FilmProfileCache& FilmProfileCache::instance() {
  static FilmProfileCache cache;
  return cache;
}

std::shared_ptr<FilmProfile> FilmProfileCache::get(const void* command_queue, const std::string& path,
                                                   const std::string& cache_dir, const StreamColorSpace& color_space,
                                                   std::int32_t kind) {
  if (path.empty()) return nullptr;
  if (check_file_access(path, 0)) {
    log_error(true, " **********  Film Profile Cache error: file %s not found", path.c_str());
    return nullptr;
  }
  // The key is built as for camera profiles, but entries_ belongs to this cache, so the two
  // profile types never mix.
  return entries_.find_or_make(profile_cache_key(command_queue, path, color_space, kind), command_queue,
                               [&] { return load(command_queue, path, cache_dir, color_space, kind); });
}

std::shared_ptr<FilmProfile> FilmProfileCache::load(const void* command_queue, const std::string& path,
                                                    const std::string& cache_dir, const StreamColorSpace& color_space,
                                                    std::int32_t kind) {
  auto file = platform::read_mlut_xmp(path, cache_dir, false);
  if (!file) {
    log_error(true, " **********  Film Profile Cache error: %s", file.error().message().c_str());
    return nullptr;
  }
  log_info(" **********  Film Profile Cache load: %s: %s from cache dir: %s", file->get_id().c_str(), path.c_str(),
           cache_dir.c_str());
  // The table type is fixed to lut_3d and is not part of the cache key; if callers could choose
  // it, the key would have to include it, or different types would share one entry.
  auto profile = std::make_shared<FilmProfile>(command_queue, CLut::Type::lut_3d, color_space, kind);
  if (const Error error = profile->load(*file)) {
    log_error(true, " **********  Film Profile Cache error: %s", error.message().c_str());
    return nullptr;
  }
  return profile;
}

std::shared_ptr<FilmProfile> FilmProfileCache::get_in_container(const void* command_queue,
                                                                const std::string& container_dir,
                                                                const std::string& local_path,
                                                                const std::string& cache_dir,
                                                                const StreamColorSpace& color_space,
                                                                std::int32_t kind) {
  if (local_path.empty()) return nullptr;
  // Only an absolute container folder anchors the relative path.
  expected<std::string> path =
      unexpected(Error(ErrorCode::no_access, format_error("Profile %s has no container folder", local_path.c_str())));
  // Until this assignment path holds the no_access error, so a relative or empty container_dir is
  // reported and ends in nullptr.
  if (std::filesystem::path(container_dir).is_absolute()) path = platform::profile_file_path(container_dir, local_path);
  if (!path) {
    log_error(true, " **********  Film Profile Cache error: %s", path.error().message().c_str());
    return nullptr;
  }
  std::string cache = cache_dir;
  // Only the cache folder is given up when it lies outside the container; the profile itself is
  // still loaded, with an empty cache_dir.
  if (!cache.empty() && !is_inside(container_dir, cache)) {
    log_error(true, " **********  Film Profile Cache error: cache dir %s is outside the container, not used",
              cache.c_str());
    cache.clear();
  }
  return get(command_queue, *path, cache, color_space, kind);
}

// Profiles already handed out stay alive through their holders' shared_ptr.
void FilmProfileCache::clear() { entries_.clear(); }

std::size_t FilmProfileCache::size() const { return entries_.size(); }

}  // namespace lumidrex
