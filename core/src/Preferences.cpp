// preferences.json: a MessagePack object of named properties in the container folder.
// Reads need no lock: writers replace the file by rename, so a reader sees one whole file.
// Every read-modify-write holds an exclusive flock on "preferences.json.lock" from the read
// to the rename, which serialises writers across processes. No value is ever logged.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "UserHolderImpl.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/core/MessagePack.h"
#include "lumidrex/core/Secret.h"

namespace lumidrex::platform::impl {
namespace {

// MessagePack extension type of a protected secret.
constexpr std::uint8_t kProtectedSubtype = 0x4c;

// Holds an exclusive lock on a file for the lifetime of the object. The constructor waits until
// the lock is free and does not throw on failure, so callers must test error() before relying on
// it.
class FileLock {
 public:
  explicit FileLock(const std::string& path) {
    // The lock file is separate from the preferences because each write replaces those by rename:
    // a lock on the old file would not stop a writer that opens the new one.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
      error_ = Error(ErrorCode::no_access,
                     format_error("file %s could not be locked: %s", path.c_str(), std::strerror(errno)));
      return;
    }
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      error_ = Error(ErrorCode::no_access,
                     format_error("file %s could not be locked: %s", path.c_str(), std::strerror(errno)));
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  // A copy would close the same descriptor twice and release the lock too early.
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  const Error& error() const { return error_; }

 private:
  int fd_ = -1;
  Error error_;
};

std::string lock_path_of(const std::string& preferences_path) { return preferences_path + ".lock"; }

json decode(const std::string& bytes) { return decode_msgpack(bytes); }

// Every "CR CR LF" becomes "CR LF", scanning left to right without overlap.
std::string repair_line_ends(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    // Near the end compare sees fewer than three bytes and cannot match. With CR CR CR LF the
    // first CR is copied and the other three bytes become CR LF, which leaves CR CR LF.
    if (bytes.compare(i, 3, "\r\r\n") == 0) {
      out += "\r\n";
      i += 3;
    } else {
      out += bytes[i++];
    }
  }
  return out;
}

Error write_preferences(const std::string& path, const std::string& bytes) {
  if (write_file_atomically(path, bytes, 0600)) {
    return Error(ErrorCode::not_found, format_error("file %s could not be opened or found", path.c_str()));
  }
  return ok();
}

// Writes the repaired bytes unless another writer replaced the file since it was read.
void write_back_repair(const std::string& path, const std::string& original, const std::string& repaired,
                       bool lock_held) {
  // A caller that already holds the lock must say so: flock treats a second open of the same file
  // as a rival, so locking again here would wait forever.
  std::unique_ptr<FileLock> lock;
  if (!lock_held) {
    lock = std::make_unique<FileLock>(lock_path_of(path));
    if (lock->error()) {
      log_info("file %s could not be opened or found", path.c_str());
      return;
    }
    // Without the lock, another process may have written since the first read. Its newer data must
    // win, so the repair is dropped unless the bytes are still the same.
    const auto current = read_file(path);
    if (!current || *current != original) return;
  }
  if (write_preferences(path, repaired)) log_info("file %s could not be opened or found", path.c_str());
}

// The subtype separates a protected secret from other binary values, which are handed out
// unchanged.
bool is_protected(const json& value) {
  return value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == kProtectedSubtype;
}

// The key goes into the protection as well, and get_preference passes the same key to undo it.
expected<json> protect(const std::string& clear, const std::string& key) {
  auto form = protect_secret(clear, key);
  if (!form) return unexpected(form.error());
  return json::binary(std::vector<std::uint8_t>(form->begin(), form->end()), kProtectedSubtype);
}

// A missing container folder is created again, except in read-only mode; a writer also
// refuses a folder of another user.
Error ensure_container_dir(const std::string& dir, bool read_only) {
  std::error_code ec;
  if (read_only) {
    // An Error converts to true on failure, so the negation means that the folder is readable.
    if (!check_file_access(dir, 4) && std::filesystem::is_directory(dir, ec)) return ok();
    return Error(ErrorCode::no_access, format_error("dir %s could not be created", dir.c_str()));
  }
  if (auto e = create_container_dir(dir)) {
    return Error(ErrorCode::no_access, format_error("dir %s could not be created: %s", dir.c_str(), e.message().c_str()));
  }
  return ok();
}

}  // namespace

// Serialises the threads of this process, while FileLock covers other processes. set_preference
// takes this mutex first and the file lock second; keep that order.
std::mutex& preferences_mutex() {
  static std::mutex mutex;
  return mutex;
}

Error create_container_dir(const std::string& dir) { return make_private_directory(dir); }

// Gives the decoded preferences, or a null value when the file cannot be read or is empty, so a
// first start is no error. Bytes that do not decode are tried once more with repaired line ends.
// Pass lock_held as true only when the caller holds the FileLock or the mode is read-only.
expected<json> read_write_preferences_file(const std::string& path, const std::string& dir, bool read_only,
                                           bool lock_held) {
  if (auto e = ensure_container_dir(dir, read_only)) return unexpected(e);
  const auto bytes = read_file(path);
  if (!bytes || bytes->empty()) return json();

  try {
    return decode(*bytes);
  } catch (const std::exception& first) {
    // Without a CR CR LF the repair would change nothing, so the decoder's error is final.
    if (bytes->find("\r\r\n") == std::string::npos) return unexpected(Error(ErrorCode::invalid_data, first.what()));
    const auto repaired = repair_line_ends(*bytes);
    json value;
    try {
      value = decode(repaired);
    } catch (const std::exception&) {
      // Reports the first error, which describes the file as it is on disk, not the repaired copy.
      return unexpected(Error(ErrorCode::invalid_data, first.what()));
    }
    // Failing to store the repair is only logged; the caller still gets the decoded value.
    if (!read_only) write_back_repair(path, *bytes, repaired, lock_held);
    return value;
  }
}

// Gives a null value, not an error, when the key is absent or the stored data is not an object.
// The access token is returned in the clear if it was stored in protected form.
expected<json> UserHolder::get_preference(const std::string& key) const {
  std::lock_guard guard(preferences_mutex());
  auto stored = read_write_preferences_file(preferences_path_, container_dir_, read_only_ != 0);
  if (!stored) return unexpected(stored.error());
  try {
    if (!stored->is_object() || !stored->contains(key)) return json();
    json value = stored->at(key);
    if (key == access_token_key && is_protected(value)) {
      const auto& form = value.get_binary();
      auto clear = unprotect_secret(std::string_view(reinterpret_cast<const char*>(form.data()), form.size()), key);
      if (!clear) return unexpected(clear.error());
      return json(std::move(*clear));
    }
    return value;
  } catch (const std::exception& e) {
    return unexpected(Error(ErrorCode::invalid_data, e.what()));
  }
}

// Reads the whole object, changes one key and writes everything back. Both locks last until the
// return, so no other writer's change can fall between the read and the rename and get lost.
Error UserHolder::set_preference(const json& value, const std::string& key) {
  std::lock_guard guard(preferences_mutex());
  // Declared outside the block below so that the lock lives to the end of the method.
  std::unique_ptr<FileLock> lock;
  if (!read_only_) {
    // The folder has to exist before the lock file can be created in it.
    if (auto e = ensure_container_dir(container_dir_, false)) return e;
    lock = std::make_unique<FileLock>(lock_path_of(preferences_path_));
    if (lock->error()) return lock->error();
  }
  auto stored = read_write_preferences_file(preferences_path_, container_dir_, read_only_ != 0, true);
  if (!stored) return stored.error();

  std::string bytes;
  try {
    // A null value means there are no preferences yet, so start with an empty object.
    json updated = stored->is_null() ? json::object() : std::move(*stored);
    updated[key] = value;
    // The access token is never stored in the clear; a clear one from an older file is
    // replaced here too.
    if (updated.contains(access_token_key) && updated[access_token_key].is_string()) {
      auto form = protect(updated[access_token_key].get<std::string>(), access_token_key);
      if (form) {
        updated[access_token_key] = std::move(*form);
      } else if (key == access_token_key) {
        // A caller who is storing the token itself must learn of the failure; nothing has been
        // written at this point.
        return form.error();
      } else {
        log_error(true, "UserWin container: stored access token could not be protected: %s",
                  form.error().message().c_str());
      }
    }
    json::to_msgpack(updated, bytes);
  } catch (const std::exception& e) {
    return Error(ErrorCode::invalid_data, e.what());
  }
  // In read-only mode the value is still merged and encoded, so bad data is reported, but the file
  // stays as it was.
  if (read_only_) return ok();
  return write_preferences(preferences_path_, bytes);
}

// Reads and decodes the file just to report whether that works; outside read-only mode this can
// also create the folder and store repaired line ends.
Error UserHolder::check_preferences() const {
  std::lock_guard guard(preferences_mutex());
  auto stored = read_write_preferences_file(preferences_path_, container_dir_, read_only_ != 0);
  return stored ? ok() : stored.error();
}

}  // namespace lumidrex::platform::impl
