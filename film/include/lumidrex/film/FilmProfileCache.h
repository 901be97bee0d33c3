#pragma once
// Film and print stock profiles on the GPU (the under, normal and over exposure LUTs of a .mlut
// file) and the process-wide cache that loads each once per file, colour space, kind and queue.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "lumidrex/core/Error.h"
#include "lumidrex/core/StreamColorSpace.h"
#include "lumidrex/film/ProfileCacheKey.h"
#include "lumidrex/gpu/CLut.h"
#include "lumidrex/gpu/Command.h"
#include "lumidrex/gpu/QueueCache.h"

namespace lumidrex {

namespace platform {
class XmpLutFile;
}

class FilmProfile : public Command {
 public:
  static constexpr std::size_t kSlots = 4;
  // Slots of the exposures.
  static constexpr std::size_t kUnder = 0, kNormal = 1, kOver = 2;

  FilmProfile(const void* command_queue, CLut::Type target_type, const StreamColorSpace& color_space,
              std::int32_t kind);
  ~FilmProfile() override;
  FilmProfile(const FilmProfile&) = delete;
  FilmProfile& operator=(const FilmProfile&) = delete;

  // Decodes each payload (up to four) as a square LUT image and converts it to a LUT of the
  // target type and its own size, into the slot of its index. The first payload that does not
  // decode returns the LUT input's error; GPU failures throw.
  Error load(const platform::XmpLutFile& file);

  // The LUT in a slot; empty when none (or past the last slot).
  std::shared_ptr<CLut> get_lut(std::size_t index) const;
  // Slots under, normal and over all hold a LUT.
  bool has_exposures() const;
  const StreamColorSpace& get_color_space() const { return color_space_; }
  std::int32_t get_kind() const { return kind_; }

 private:
  StreamColorSpace color_space_;
  std::int32_t kind_;
  CLut::Type target_type_;
  std::array<std::shared_ptr<CLut>, kSlots> luts_;
};

class FilmProfileCache {
 public:
  static FilmProfileCache& instance();

  // The loaded profile, or empty (the failure is logged): an empty path gives empty without a
  // log line; a missing file, an unreadable profile file or a payload that is no LUT image
  // give empty and store nothing, so the next call tries again. GPU failures throw and store
  // nothing. One lock covers the whole lookup with its load.
  std::shared_ptr<FilmProfile> get(const void* command_queue, const std::string& path, const std::string& cache_dir,
                                   const StreamColorSpace& color_space, std::int32_t kind);
  // The profile of a record: the container folder (storage_dir_path) and the stored relative
  // path, which must stay inside the container's LUTs folder; a cache folder outside the
  // container is not used. A refused path is logged and gives empty.
  std::shared_ptr<FilmProfile> get_in_container(const void* command_queue, const std::string& container_dir,
                                                const std::string& local_path, const std::string& cache_dir,
                                                const StreamColorSpace& color_space, std::int32_t kind);
  // Drops every entry; profiles still held by kernels stay valid.
  void clear();
  std::size_t size() const;

  FilmProfileCache() = default;
  FilmProfileCache(const FilmProfileCache&) = delete;
  FilmProfileCache& operator=(const FilmProfileCache&) = delete;

 private:
  // Reads and loads the file; empty (logged) on failure.
  static std::shared_ptr<FilmProfile> load(const void* command_queue, const std::string& path,
                                           const std::string& cache_dir, const StreamColorSpace& color_space,
                                           std::int32_t kind);

  QueueCache<ProfileCacheKey, FilmProfile, ProfileCacheKeyHash> entries_;
};

}  // namespace lumidrex
