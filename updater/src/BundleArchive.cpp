/*
 * Unpacks zip archives, from a file or from memory, and merges an unpacked tree into a
 * destination. Both ways of opening end in one extraction routine, which checks the whole archive
 * against the limits before it creates anything, then writes entry by entry. The bundle's extract
 * unpacks into a private temporary folder first and copies to the destination only when that
 * succeeded, so an archive that is refused or damaged does not touch the destination.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "PrivateFolder.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/core/Paths.h"
#include "lumidrex/updater/HttpRpc.h"
#include "lumidrex/updater/ProfilesBundle.h"

namespace lumidrex::common::profile {
namespace {

namespace fs = std::filesystem;

// Archives are only read here, so they are closed with zip_discard, which never writes back to the
// source.
struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// A reason that core formatted, without the "Lumidrex error: " before it.
std::string without_error_prefix(std::string reason) {
  // Formatting an empty text yields just the prefix, so this stays right if core changes its
  // wording. Reasons are put inside a further Error, and the prefix would otherwise stand in the
  // middle of the message.
  static const std::string prefix = format_error("%s", "");
  if (reason.starts_with(prefix)) reason.erase(0, prefix.size());
  return reason;
}

Error entry_error(const char* what, const std::string& name, const char* reason) {
  return Error(ErrorCode::failure, format_error("%s %s: %s", what, name.c_str(), reason));
}

// The entry's path below the folder, "\" read as "/"; none for a name that is empty, absolute
// (also with a drive letter) or has a ".." component.
std::optional<fs::path> entry_path(const std::string& name) {
  const std::string normal = normalize_separators(name);
  if (normal.empty() || normal.front() == '/' || (normal.size() >= 2 && normal[1] == ':')) return std::nullopt;
  fs::path relative;
  std::size_t start = 0;
  // Empty and "." components are dropped, so "a//./b" gives a/b, while "./" leaves nothing and is
  // refused. A ".." is refused even where the path would stay inside, as in "a/../b".
  while (start <= normal.size()) {
    auto end = normal.find('/', start);
    if (end == std::string::npos) end = normal.size();
    const auto part = normal.substr(start, end - start);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") relative /= part;
    start = end + 1;
  }
  if (relative.empty()) return std::nullopt;
  return relative;
}

bool is_link(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
  // For entries made on Unix the upper 16 bits of the attributes hold the file mode: 0xA1FF0000
  // gives 0xA1FF, whose type bits 0xA000 mean a symbolic link.
  return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// Refuses an archive whose entries, by the sizes its directory states, pass the limits.
Error check_limits(zip_t* archive, zip_int64_t count, const BundleLimits& limits) {
  const auto refused = [](const std::string& why) {
    return Error(ErrorCode::failure, format_error("Archive refused: %s", why.c_str()));
  };
  if (count < 0) return refused("its entries cannot be counted");
  if (static_cast<std::uint64_t>(count) > limits.max_entries) {
    return refused(std::to_string(count) + " entries, more than " + std::to_string(limits.max_entries));
  }
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // All three fields must be present, since the sums below and the later extraction rely on the
    // stated sizes.
    const auto valid = ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || (stat.valid & valid) != valid) {
      return refused("entry " + std::to_string(i) + " cannot be read");
    }
    // Compared with the room left, because total + size could wrap around. total never passes the
    // maximum, so the subtraction cannot: with a maximum of 100 and 90 used, an entry of 20 is
    // refused as 20 > 10.
    if (stat.size > limits.max_total_size - total) {
      return refused("its entries hold more than " + std::to_string(limits.max_total_size) + " bytes");
    }
    total += stat.size;
    // The quotient is cut to an integer and reaching max_ratio already refuses: with a ratio of
    // 100, 10000 bytes from 100 are refused and 9999 pass. Entries up to ratio_floor are exempt,
    // since tiny files may pack very well. The max avoids a division by zero for a stated packed
    // size of 0.
    if (stat.size > limits.ratio_floor && stat.size / std::max<zip_uint64_t>(stat.comp_size, 1) >= limits.max_ratio) {
      return refused(std::string("entry ") + stat.name + " expands " + std::to_string(stat.size) + " bytes from " +
                     std::to_string(stat.comp_size));
    }
  }
  return ok();
}

// Copies one file entry of the stated size into a new file at target.
Error write_entry(zip_t* archive, zip_uint64_t index, const std::string& name, std::uint64_t size,
                  const fs::path& target) {
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) return entry_error("Can't create the folder of", name, ec.message().c_str());
  zip_file_t* entry = zip_fopen_index(archive, index, 0);
  if (!entry) return entry_error("Error reading archive entry", name, zip_strerror(archive));
  // O_TRUNC lets a later entry of the same name replace the earlier one. O_NOFOLLOW makes the open
  // fail if target itself is a symbolic link, so nothing is written through it.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    zip_fclose(entry);
    return entry_error("Can't write", target.string(), std::strerror(errno));
  }
  Error error;
  std::uint64_t left = size;
  char buffer[4096];
  for (;;) {
    const zip_int64_t n = zip_fread(entry, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      error = entry_error("Error reading archive entry", name, zip_file_strerror(entry));
      break;
    }
    // The limits were checked against the stated size; an entry that holds more is damaged.
    if (static_cast<std::uint64_t>(n) > left) {
      error = entry_error("Error reading archive entry", name, "more data than stated");
      break;
    }
    left -= static_cast<std::uint64_t>(n);
    // write may take only part of the buffer, so it is repeated from done onwards; an interrupted
    // call (EINTR) adds nothing and is tried again.
    for (zip_int64_t done = 0; done < n && !error;) {
      const auto written = ::write(fd, buffer + done, static_cast<std::size_t>(n - done));
      if (written < 0 && errno != EINTR) error = entry_error("Can't write", target.string(), std::strerror(errno));
      if (written > 0) done += written;
    }
    if (error) break;
  }
  // A write error may show only on close, so its result counts too. Both handles are closed on
  // every path from here, and the first error found is the one returned.
  if (::close(fd) != 0 && !error) error = entry_error("Can't write", target.string(), std::strerror(errno));
  if (zip_fclose(entry) != 0 && !error) error = entry_error("Error reading archive entry", name, "damaged data");
  return error;
}

Error extract_entries(zip_t* archive, const std::string& folder, const BundleProgress& progress,
                      const BundleLimits& limits) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  // Must come before the folder is made and any entry is written, so that a refused archive leaves
  // nothing on disk.
  if (auto e = check_limits(archive, count, limits)) return e;
  if (auto e = make_directories(folder)) return e;
  const float step = count > 0 ? 100.0f / static_cast<float>(count) : 0.0f;
  for (zip_int64_t i = 0; i < count; ++i) {
    // Percentage before the entry is handled: four entries report 0, 25, 50 and 75, and 100 is not
    // reported here.
    if (progress) progress(static_cast<float>(i) * step);
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
      return Error(ErrorCode::failure, format_error("Error reading archive entry %lld", static_cast<long long>(i)));
    }
    const std::string name = stat.name;
    const auto relative = entry_path(name);
    // Such an entry is logged and skipped while the others are still unpacked; a read or write
    // failure, by contrast, ends the extraction and leaves the entries written so far.
    if (!relative || is_link(archive, index)) {
      log_error(true, " *** ProfilesBundle: entry %s refused, it would not stay inside %s", name.c_str(),
                folder.c_str());
      continue;
    }
    const auto target = fs::path(folder) / *relative;
    // name is not empty here, as entry_path gives no path for an empty one. A closing separator
    // marks a folder entry, which has no data to write.
    const char last = name.back();
    if (last == '/' || last == '\\') {
      if (auto e = make_directories(target.string())) return e;
      continue;
    }
    if (auto e = write_entry(archive, index, name, stat.size, target)) return e;
  }
  return ok();
}

}  // namespace

Error open_archive(const std::string& archive, const std::string& folder, const BundleProgress& progress,
                   const BundleLimits& limits) {
  int code = 0;
  const Archive opened(zip_open(archive.c_str(), ZIP_RDONLY, &code));
  if (!opened) return Error(ErrorCode::failure, "Error opening archive: " + archive);
  return extract_entries(opened.get(), folder, progress, limits);
}

Error open_archive_buffer(const void* data, std::size_t size, const std::string& folder,
                          const BundleProgress& progress, const BundleLimits& limits) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 means libzip neither copies nor frees data, so the caller's buffer must stay valid until
  // this function returns.
  zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
  const Archive opened(source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr);
  zip_error_fini(&error);
  if (!opened) {
    // An opened archive owns its source and frees it on closing; after a failed open it still
    // belongs to us.
    if (source) zip_source_free(source);
    return Error(ErrorCode::failure, "Error opening archive: (memory)");
  }
  return extract_entries(opened.get(), folder, progress, limits);
}

// Merges from into to: files of the same relative path are replaced, others in to stay. A failure
// stops the walk and keeps what was copied until then.
expected<void> copy_directory_tree(const std::string& from, const std::string& to) {
  // The entry below from that failed, and why.
  const auto failed = [&](const fs::path& path, std::string reason) {
    const auto relative = path.lexically_relative(from);
    return unexpected(Error(ErrorCode::failure, (relative.empty() ? std::string(".") : relative.string()) + ": " +
                                                    without_error_prefix(std::move(reason))));
  };
  std::error_code ec;
  fs::recursive_directory_iterator walk(from, ec);
  if (ec) return failed(from, ec.message());
  fs::path entry = from;
  // A failed increment turns walk into the end iterator, so the loop stops and the check after it
  // reports the error, with entry still naming the last path reached.
  for (const fs::recursive_directory_iterator end; walk != end; walk.increment(ec)) {
    if (ec) return failed(entry, ec.message());
    entry = walk->path();
    // The link itself is examined, not its target, so symbolic links match neither branch below
    // and are left out of the copy.
    const auto status = walk->symlink_status(ec);
    if (ec) return failed(entry, ec.message());
    const auto target = fs::path(to) / entry.lexically_relative(from);
    if (fs::is_directory(status)) {
      if (auto e = make_directories(target.string())) return failed(entry, e.message());
    } else if (fs::is_regular_file(status)) {
      // Needed for files directly below from, as the walk does not visit from itself and to may
      // not exist yet.
      if (auto e = make_directories(target.parent_path().string())) return failed(entry, e.message());
      if (auto e = copy_file_atomically(entry, target)) return failed(entry, e.message());
    }
  }
  if (ec) return failed(entry, ec.message());
  return {};
}

QFuture<void> ProfilesBundle::extract(const std::string& archive, const std::string& destination,
                                      const BundleProgress& progress, const BundleLimits& limits) {
  return network::HttpRpc::execute<void>([&](QPromise<void>& promise) {
    const auto folder = impl::make_private_folder(impl::kExtractFolderPrefix);
    if (!folder)
      return network::HttpRpc::reject(promise, Error(ErrorCode::failure, "Can't create archive temporary folder"));
    impl::FolderGuard guard(*folder);
    if (auto e = open_archive(archive, folder->string(), progress, limits))
      return network::HttpRpc::reject(promise, e);
    if (const auto merged = copy_directory_tree(folder->string(), destination); !merged) {
      network::HttpRpc::reject(promise, Error(ErrorCode::failure, "Can't copy directory: " + folder->string() + " -> " +
                                                                      destination + ": " + merged.error().message()));
    }
  });
}

}  // namespace lumidrex::common::profile
