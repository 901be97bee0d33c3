#pragma once
// File-name pieces, access tests, folder creation, UTF-8 path streams and safe writes.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "lumidrex/core/Error.h"

namespace lumidrex {

// Text before the last "." of the file name; stops at the last "/" or "\".
std::string remove_extension(const std::string& path);
// Text after the last occurrence of separator; the whole text when it does not occur.
std::string last_path_component(const std::string& text, char separator);
// File name part of a path: after the last "/" or "\".
std::string file_name_of(const std::string& path);

// mode: 0 existence, 4 read, 6 read and write. 605 with a formatted text on failure.
Error check_file_access(const std::string& path, int mode);
// Creates every missing folder on the path; 400 with the system's text on failure.
Error make_directories(const std::string& path);
// A folder only this user can enter: made with mode 0700 (missing parents as
// make_directories makes them); an existing one loses its group and other bits. 400 with a
// text when it cannot be made or tightened or belongs to another user.
Error make_private_directory(const std::string& path);

// Writes all of data to fd, again after an interruption; false with errno set on failure.
bool write_all(int fd, std::string_view data);
// Writes data to a temporary name in the target's folder and renames it into place,
// so a reader in another process never sees a partial file. Temporaries of the target that
// a killed writer left behind (unlocked, a minute old) are removed first.
Error write_file_atomically(const std::filesystem::path& target, std::string_view data, unsigned mode = 0644);
// The same with the content of the regular file source, copied in chunks (never held whole).
// 602 when source cannot be opened or read or is no regular file (links are not followed).
Error copy_file_atomically(const std::filesystem::path& source, const std::filesystem::path& target,
                           unsigned mode = 0644);
// Creates target with data and mode unless it exists, and never replaces it: the data goes to a
// private temporary file in the same folder that is linked into place. true when this call
// created target, false when it existed already (its content is left as it was).
expected<bool> create_file_exclusively(const std::filesystem::path& target, std::string_view data,
                                       unsigned mode = 0600);
inline constexpr std::uint64_t no_size_limit = ~std::uint64_t{0};

// Whole content of a regular file, or 602 when it cannot be opened or read or is no regular
// file (a FIFO or device is refused without waiting on it), 604 when it holds more than
// max_size bytes.
expected<std::string> read_file(const std::filesystem::path& path, std::uint64_t max_size = no_size_limit);

namespace utf8 {

// Streams opened with a UTF-8 path. The sharing flag is accepted for the callers'
// sake; on this platform other handles can always read and write the file.
class ofstream : public std::ofstream {
 public:
  ofstream() = default;
  explicit ofstream(const std::string& path, std::ios_base::openmode mode = std::ios_base::out, int share = 0);
  void open(const std::string& path, std::ios_base::openmode mode = std::ios_base::out, int share = 0);
};

class ifstream : public std::ifstream {
 public:
  ifstream() = default;
  explicit ifstream(const std::string& path, std::ios_base::openmode mode = std::ios_base::in, int share = 0);
  void open(const std::string& path, std::ios_base::openmode mode = std::ios_base::in, int share = 0);
};

}  // namespace utf8
}  // namespace lumidrex
