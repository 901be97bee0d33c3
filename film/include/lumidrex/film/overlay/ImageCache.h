#pragma once
// Built-in overlay images: encoded PNGs compiled into the program, decoded into textures once
// per command queue, resolution class and colour-space type, and kept for the process's life.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lumidrex/core/StreamColorSpace.h"
#include "lumidrex/gpu/QueueCache.h"
#include "lumidrex/gpu/TextureHolder.h"
#include "lumidrex/gpu/TextureInput.h"

namespace lumidrex::overlay {

// Resolution class of a frame width: 0 up to 1024 pixels, 1 up to 4096, 2 above.
int overlay_resolution(std::uint64_t width);
// The class of the texture's width.
int overlay_resolution(const std::shared_ptr<TextureHolder>& texture);

// One image of a set: its resolution class and the encoded PNG bytes in the program.
struct image_item {
  std::int32_t resolution = 0;
  std::string name;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

// The exact key of a decoded image: every part compares, nothing is summed.
struct image_key {
  const void* command_queue = nullptr;
  std::uint64_t set_id = 0;
  std::int32_t resolution = 0;
  std::int32_t space_type = 0;

  bool operator==(const image_key& other) const = default;
};

struct image_key_hash {
  // FNV-1a over the parts; only spreads the buckets, equality decides.
  std::size_t operator()(const image_key& key) const noexcept;
};

// A process-wide set of built-in images; safe to use from several threads at once.
class image_cache {
 public:
  explicit image_cache(std::uint64_t set_id);
  virtual ~image_cache();
  image_cache(const image_cache&) = delete;
  image_cache& operator=(const image_cache&) = delete;

  // The set's table, in lookup order.
  virtual const std::vector<image_item>& images() const = 0;
  // get(command_queue, 0).
  virtual std::shared_ptr<TextureHolder> get(const void* command_queue);
  // load() with the default colour space ("rec_709_g22"): the decoded image, or empty when
  // the set has no item of the class or its image cannot be decoded.
  virtual std::shared_ptr<TextureHolder> get(const void* command_queue, int resolution);
  virtual std::shared_ptr<TextureHolder> load(const void* command_queue, int resolution,
                                              const StreamColorSpace& space) = 0;

  std::uint64_t set_id() const { return set_id_; }
  // Decoded images held.
  std::size_t size() const { return entries_.size(); }

 protected:
  // The first item of the class in table order, decoded once under its key. An image that
  // fails to decode is logged and not stored (the next request tries again).
  std::shared_ptr<TextureHolder> load_item(const void* command_queue, int resolution, const StreamColorSpace& space);

 private:
  QueueCache<image_key, TextureInput, image_key_hash> entries_;
  std::uint64_t set_id_;
};

// The gradient strip of the false-colour legend (set 3): "falsecolor_gradient_1k", "_4k", "_8k".
class false_color_gradient_image final : public image_cache {
 public:
  static false_color_gradient_image& instance();
  const std::vector<image_item>& images() const override;
  std::shared_ptr<TextureHolder> load(const void* command_queue, int resolution,
                                      const StreamColorSpace& space) override;

 private:
  false_color_gradient_image();
};

// The scale panel of the false-colour legend (set 2): "falsecolor_scale_1k", "_4k", "_8k".
class false_color_scale_image final : public image_cache {
 public:
  static false_color_scale_image& instance();
  const std::vector<image_item>& images() const override;
  std::shared_ptr<TextureHolder> load(const void* command_queue, int resolution,
                                      const StreamColorSpace& space) override;

 private:
  false_color_scale_image();
};

}  // namespace lumidrex::overlay
