#pragma once
// Zip archives in memory through libzip: the bundle seeds and the bundle target's mutator
// write them, the mutator reads them back.

#include <sys/stat.h>
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace lumidrex::fuzz {

struct ZipEntry {
  std::string name;  // a folder's ends in "/"
  std::string data;
  bool deflate = false;
  bool symlink = false;  // a Unix link whose target is data
};

// The archive's bytes, entries in order (a name given twice keeps the last); empty when libzip
// refuses to write it.
inline std::string write_zip(const std::vector<ZipEntry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = memory ? zip_open_from_source(memory, ZIP_TRUNCATE, &error) : nullptr;
  zip_error_fini(&error);
  if (!archive) {
    if (memory) zip_source_free(memory);
    return {};
  }
  for (const auto& entry : entries) {
    if (!entry.name.empty() && entry.name.back() == '/' && !entry.symlink) {
      zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    // The archive frees the copy (libzip keeps no buffer for an empty entry).
    void* copy = entry.data.empty() ? nullptr : std::malloc(entry.data.size());
    if (copy) std::memcpy(copy, entry.data.data(), entry.data.size());
    zip_source_t* source = zip_source_buffer(archive, copy, entry.data.size(), copy ? 1 : 0);
    if (!source) {
      std::free(copy);
      continue;
    }
    const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(source);
      continue;
    }
    const auto at = static_cast<zip_uint64_t>(index);
    zip_set_file_compression(archive, at, entry.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    if (entry.symlink) zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
  }
  zip_source_keep(memory);
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    zip_source_free(memory);
    return {};
  }
  std::string bytes;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_source_stat(memory, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) && zip_source_open(memory) == 0) {
    bytes.resize(stat.size);
    if (zip_source_read(memory, bytes.data(), bytes.size()) != static_cast<zip_int64_t>(bytes.size())) bytes.clear();
    zip_source_close(memory);
  }
  zip_source_free(memory);
  return bytes;
}

// The entries of an archive, each read up to max_data bytes (less where its data is damaged);
// none when libzip cannot open it or it has more than max_entries.
inline std::optional<std::vector<ZipEntry>> read_zip(const void* data, std::size_t size, std::size_t max_entries,
                                                     std::size_t max_data) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  zip_error_fini(&error);
  if (!archive) {
    if (source) zip_source_free(source);
    return std::nullopt;
  }
  std::optional<std::vector<ZipEntry>> entries;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count >= 0 && static_cast<std::uint64_t>(count) <= max_entries) {
    entries.emplace();
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
      zip_stat_t stat;
      zip_stat_init(&stat);
      if (zip_stat_index(archive, i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) continue;
      ZipEntry entry;
      entry.name = stat.name;
      entry.deflate = (stat.valid & ZIP_STAT_COMP_METHOD) && stat.comp_method == ZIP_CM_DEFLATE;
      zip_uint8_t system = 0;
      zip_uint32_t attributes = 0;
      if (zip_file_get_external_attributes(archive, i, 0, &system, &attributes) == 0) {
        entry.symlink = system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
      }
      if (zip_file_t* file = zip_fopen_index(archive, i, 0)) {
        char buffer[4096];
        zip_int64_t n = 0;
        while (entry.data.size() < max_data && (n = zip_fread(file, buffer, sizeof buffer)) > 0) {
          entry.data.append(buffer, static_cast<std::size_t>(n));
        }
        zip_fclose(file);
      }
      entries->push_back(std::move(entry));
    }
  }
  zip_discard(archive);
  return entries;
}

}  // namespace lumidrex::fuzz
