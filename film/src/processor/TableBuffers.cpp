/*
 * Converts table textures to float buffers with a GPU function and shares the results through one
 * process-wide cache. table_buffer() forms a key, drops entries with expired textures, then
 * returns the stored buffer or has make_buffer() fill a new one. One mutex is held throughout, so
 * simultaneous requests for the same key build it once.
 */
#include "TableBuffers.h"

#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "lumidrex/gpu/Function.h"

namespace lumidrex::impl {
namespace {

struct Entry {
  std::weak_ptr<TextureHolder> a, b;
  std::shared_ptr<MemoryHolder> buffer;
};

using Key = std::tuple<const void*, const TextureHolder*, const TextureHolder*, std::uint32_t>;

struct Cache {
  std::mutex mutex;
  std::map<Key, Entry> entries;
};

Cache& cache() {
  static Cache c;
  return c;
}

std::shared_ptr<MemoryHolder> make_buffer(const void* queue, const std::string& library_path,
                                          const std::shared_ptr<TextureHolder>& a,
                                          const std::shared_ptr<TextureHolder>& b, float k) {
  const auto& d = a->get_desc();
  const std::uint64_t texels = d.width * d.height * d.depth;
  // Four floats per texel: a 33 x 33 x 33 table has 35,937 texels and takes 574,992 bytes.
  auto buffer = MemoryHolder::Make(queue, texels * 4 * sizeof(float));
  lumidrex::Function convert(queue, "kernel_lumidrex_table_to_buffer", true, library_path);
  convert.execute([&](CommandEncoder& e) {
    e.set(a, 0);
    e.set(b ? b : a, 1);
    e.set(k, 2);
    e.set(buffer, 3);
    return CommandEncoder::Size{d.width, d.height, d.depth};
  });
  return buffer;
}

}  // namespace

std::shared_ptr<MemoryHolder> table_buffer(const void* command_queue, const std::string& library_path,
                                           const std::shared_ptr<TextureHolder>& a,
                                           const std::shared_ptr<TextureHolder>& b, float k) {
  std::uint32_t k_bits = 0;
  std::memcpy(&k_bits, &k, sizeof k);
  // The mix factor is keyed by its bits, which gives an exact match and a strict order even for
  // NaN. At k 0, b has no influence and is left out, so requests that differ only in b share one
  // entry; -0.0 lands there too.
  const Key key{command_queue, a.get(), k == 0.0f ? nullptr : b.get(), k == 0.0f ? 0u : k_bits};
  auto& c = cache();
  std::lock_guard lock(c.mutex);
  // Tables whose textures are gone leave; their addresses may come back for new textures.
  std::erase_if(c.entries, [](const auto& e) { return e.second.a.expired() || (e.second.b.expired() && std::get<2>(e.first)); });
  if (const auto found = c.entries.find(key); found != c.entries.end()) return found->second.buffer;
  auto buffer = make_buffer(command_queue, library_path, a, k == 0.0f ? nullptr : b, k);
  c.entries[key] = Entry{a, k == 0.0f ? std::weak_ptr<TextureHolder>{} : b, buffer};
  return buffer;
}

}  // namespace lumidrex::impl
