/*
 * Turns the embedded tables of a stream colour space into 3D lookup textures and caches them per
 * command queue, space and direction. get builds a key from everything that identifies the table,
 * and only when the cache needs a new entry does it run make_table_lut on the table that table_of
 * picks. The key and the texture both go through table_of, so they agree on the table used.
 */
#include "lumidrex/film/StreamLutCache.h"

#include <bit>

#include "lumidrex/core/Hash.h"
#include "lumidrex/gpu/TextureHolder.h"

namespace lumidrex {
namespace {

std::shared_ptr<CLut> make_table_lut(const void* command_queue, const LutDataRef& table) {
  // A space without a usable table gives null here, which includes the placeholder when its data
  // is null. A table of size 33 needs 33 * 33 * 33 = 35937 entries of four floats.
  if (!table.data || table.size == 0 || table.channels != 4) return nullptr;
  TextureDesc desc;
  desc.width = desc.height = desc.depth = table.size;
  desc.channels = 4;
  desc.pixel_format = TextureDesc::PixelFormat::float32;
  desc.type = TextureDesc::Type::texture3d;
  // Made directly rather than through CLutCubeInput, which gives a one-entry table a 1D texture:
  // the kernel binds a 3D image whatever the size.
  try {
    return std::make_shared<TextureLut>(TextureHolder::Make(command_queue, desc, table.data), table.size,
                                        CLut::Type::lut_3d);
  } catch (const texture::memory_exception&) {
    return nullptr;  // logged by the factory
  }
}

}  // namespace

std::size_t StreamLutKeyHash::operator()(const StreamLutKey& key) const noexcept {
  // The mixes are chained, so each part affects the result by its position as well as its value.
  std::uint64_t hash = fnv1a64_mix(fnv1a64(key.id), reinterpret_cast<std::uintptr_t>(key.command_queue));
  for (const std::uint64_t part :
       {std::uint64_t(std::uint32_t(key.direction)), std::uint64_t(key.expandable), std::uint64_t(key.log_enabled),
        std::uint64_t(key.gamma_enabled), std::uint64_t(std::uint32_t(key.type)), std::uint64_t(key.log_base_bits),
        std::uint64_t(key.gamma_base_bits), std::uint64_t(key.table_present), std::uint64_t(key.table_size),
        std::uint64_t(reinterpret_cast<std::uintptr_t>(key.table_data))}) {
    hash = fnv1a64_mix(hash, part);
  }
  return static_cast<std::size_t>(hash);
}

StreamLutKey stream_lut_key(const void* command_queue, const StreamColorSpace& space,
                            QVRT_TransformDirection direction) {
  const auto& params = space.transform_func.cs_params;
  // The key records the table's address and size, not its contents, so a table must not change in
  // place while its entry is cached.
  const LutDataRef& table = StreamLutCache::table_of(space, direction);
  StreamLutKey key;
  key.command_queue = command_queue;
  key.id = space.id;
  key.direction = static_cast<std::int32_t>(direction);
  key.expandable = space.expandable;
  key.log_enabled = params.log.enabled;
  key.gamma_enabled = params.gamma.enabled;
  key.type = static_cast<std::int32_t>(space.type);
  // Bit patterns instead of floats let a NaN base match itself; 0 and -0 become different keys.
  key.log_base_bits = std::bit_cast<std::uint32_t>(params.log.base);
  key.gamma_base_bits = std::bit_cast<std::uint32_t>(params.gamma.base);
  key.table_present = table.present;
  key.table_size = table.size;
  key.table_data = table.data;
  return key;
}

StreamLutCache& StreamLutCache::instance() {
  static StreamLutCache cache;
  return cache;
}

const LutDataRef& StreamLutCache::table_of(const StreamColorSpace& space, QVRT_TransformDirection direction) {
  // Static, because a reference to it is returned. The other results refer into space and live no
  // longer than it does.
  static const LutDataRef placeholder;
  const auto& tables = space.transform_lut;
  if (direction == QVRT_Inverse && tables.inverse.present) return tables.inverse;
  if (direction == QVRT_Forward && tables.forward.present) return tables.forward;
  return placeholder;
}

std::shared_ptr<CLut> StreamLutCache::get(const void* command_queue, const StreamColorSpace& space,
                                          QVRT_TransformDirection direction) {
  return entries_.find_or_make(stream_lut_key(command_queue, space, direction), command_queue,
                               [&] { return make_table_lut(command_queue, table_of(space, direction)); });
}

void StreamLutCache::clear() { entries_.clear(); }

std::size_t StreamLutCache::size() const { return entries_.size(); }

}  // namespace lumidrex
