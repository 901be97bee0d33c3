#include "lumidrex/state/CLutFile.h"

#include "lumidrex/core/Hash.h"

namespace lumidrex::states {

CLutFile& CLutFile::operator=(const CLutFile& other) {
  if (this != &other) {
    id = other.id;
    is_exist = other.is_exist;
    normalize = other.normalize;
    local_path = other.local_path;
    cache_dir_path = other.cache_dir_path;
    storage_dir_path = other.storage_dir_path;
  }
  // Also on self-assignment: the hash always follows the id after an assignment.
  id_hash = fnv1a64(id);
  return *this;
}

void CLutFile::set(const std::string& new_id, const std::string& new_local_path) {
  id = new_id;
  local_path = new_local_path;
  id_hash = fnv1a64(id);
}

std::string CLutFile::full_path() const { return storage_dir_path + local_path; }

}  // namespace lumidrex::states
