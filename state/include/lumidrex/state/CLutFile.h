#pragma once
// Reference to one profile LUT file of a storage.

#include <cstdint>
#include <limits>
#include <string>

namespace lumidrex::states {

struct CLutFile {
  std::string id;
  bool is_exist = false;
  bool normalize = true;
  std::uint64_t id_hash = std::numeric_limits<std::uint64_t>::max();
  std::string local_path;
  std::string cache_dir_path;
  std::string storage_dir_path;

  CLutFile() = default;
  CLutFile(const CLutFile& other) = default;  // copies id_hash as it is
  // Copies everything but id_hash, which is recomputed from the new id.
  CLutFile& operator=(const CLutFile& other);

  void set(const std::string& new_id, const std::string& new_local_path);
  // Any profile row with id and local_path members (film, print or camera profile).
  template <class Row>
  void set(const Row& row) {
    set(row.id, row.local_path);
  }

  // storage_dir_path immediately followed by local_path.
  std::string full_path() const;
  std::string get_id() const { return id; }
  std::string get_cache_dir_path() const { return cache_dir_path; }
};

}  // namespace lumidrex::states
