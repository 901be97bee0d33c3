/*
 * Keeps parsed LUT profile files on disk, so that a later read can rebuild the record without the
 * XMP parser. store_cache_entry turns the properties into JSON text first, writes the payload
 * files next and the metadata last; load_cache_entry goes the other way, starting from the
 * metadata and following it to the payloads. Both sides get their file names from
 * cache_entry_base, so the names depend on the kind, the profile path and the folder. Any
 * exception while loading turns into a miss.
 */
#include "ProfileFileCache.h"

#include <exiv2/exiv2.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <stdexcept>

#include "lumidrex/catalogue/JsonRead.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/Hash.h"
#include "lumidrex/core/Log.h"

namespace lumidrex::platform::impl {
namespace {

// The metadata files number an XMP text value 65536, whatever the Exiv2 build calls it.
constexpr int kXmpTextTypeId = 65536;

int stored_type_id(const Exiv2::Value& value) {
  return value.typeId() == Exiv2::xmpText ? kXmpTextTypeId : static_cast<int>(value.typeId());
}

std::string meta_path(const std::string& base) { return base + ".meta"; }

// Film entries number their payload files from zero (base.clut0, base.clut1, ...). A camera entry
// has a single base.clut, and the index is ignored.
std::string payload_path(LutFileKind kind, const std::string& base, std::size_t index) {
  return kind == LutFileKind::film ? base + ".clut" + std::to_string(index) : base + ".clut";
}

std::string bytes_of(const XmpLutFile::Payload& payload) { return std::string(payload.begin(), payload.end()); }

XmpLutFile::Payload payload_of(const std::string& bytes) { return XmpLutFile::Payload(bytes.begin(), bytes.end()); }

// Logs a failed write and reports it as false rather than throwing, so that store_cache_entry can
// go on with the other payloads and then decide about the metadata.
bool write_entry_file(const std::string& path, const std::string& data) {
  const Error error = write_file_atomically(path, data);
  log_error(static_cast<bool>(error), " *** ProfileFileCache::store: %s", error.message().c_str());
  return !error;
}

// Properties come back as XMP text values holding the stored text; "type_id" is not read.
void restore_properties(const nlohmann::json& meta, XmpLutFile& file) {
  if (!meta.is_array()) throw std::runtime_error("\"meta\" is not an array");
  for (const auto& element : meta) {
    const auto key = element.at("key").get<std::string>();
    const auto text = element.at("value").get<std::string>();
    // When a key occurs twice in the array, the later element replaces the earlier one.
    file.properties.insert_or_assign(key, std::make_unique<Exiv2::XmpTextValue>(text));
  }
}

std::optional<XmpLutFile> load_film(const std::string& path, const std::string& cache_dir, const std::string& base) {
  if (check_file_access(cache_dir, 6)) return std::nullopt;
  const auto text = read_file(meta_path(base), kMaxProfileFileSize);
  // Without metadata there is no entry. This is a plain miss with no log line, unlike the
  // exceptions below, which mark the entry as damaged.
  if (!text) return std::nullopt;
  const auto json = nlohmann::json::parse(*text);
  // Range-checked: a count of 1e20 is a damaged entry, not a conversion beyond 64 bits.
  const auto count = lumidrex::impl::number_of<std::uint64_t>(json.at("lut_count"));
  XmpLutFile file(LutFileKind::film, path, cache_dir);
  // A lut_count of 3 reads .clut0, .clut1 and .clut2 in that order; a count larger than the files
  // present ends at the first missing one.
  for (std::uint64_t i = 0; i < count; ++i) {
    // Payload files are written before the metadata, so a missing one means a damaged entry.
    auto bytes = read_file(payload_path(LutFileKind::film, base, i), kMaxProfileFileSize);
    if (!bytes) throw std::runtime_error("missing payload file " + payload_path(LutFileKind::film, base, i));
    file.payloads.push_back(payload_of(*bytes));
  }
  restore_properties(json.at("meta"), file);
  // A lut_count of 0 counts as a miss, so the reader parses the profile file again.
  if (file.payloads.empty()) return std::nullopt;
  return file;
}

std::optional<XmpLutFile> load_camera(const std::string& path, const std::string& cache_dir, const std::string& base) {
  if (check_file_access(cache_dir, 6) || check_file_access(meta_path(base), 4)) return std::nullopt;
  const auto text = read_file(meta_path(base), kMaxProfileFileSize);
  if (!text) return std::nullopt;
  const auto json = nlohmann::json::parse(*text);
  XmpLutFile file(LutFileKind::camera, path, cache_dir);
  const auto bytes = read_file(payload_path(LutFileKind::camera, base, 0), kMaxProfileFileSize);
  // A missing payload file becomes an empty payload here instead of an exception, and the check
  // below then treats the entry as a plain miss.
  file.payloads.push_back(bytes ? payload_of(*bytes) : XmpLutFile::Payload{});
  restore_properties(json.at("meta"), file);
  if (file.payloads.front().empty()) return std::nullopt;
  return file;
}

}  // namespace

std::string cache_entry_base(LutFileKind kind, const std::string& path, const std::string& cache_dir) {
  std::string base = cache_dir;
  // The empty test must come first, because back() needs at least one character.
  if (base.empty() || base.back() != '/') base += '/';
  base += kind == LutFileKind::film ? "mlut_" : "clut_";
  // Only the path text is hashed, not the file's content: a changed profile at the same path maps
  // to the same entry until it is stored again.
  base += std::to_string(fnv1a64(path));
  return base;
}

void store_cache_entry(const XmpLutFile& file) {
  auto meta = nlohmann::json::array();
  for (const auto& [key, value] : file.properties) {
    // A null value has no text to store, and the key is left out of the entry.
    if (!value) continue;
    meta.push_back({{"key", key}, {"type_id", stored_type_id(*value)}, {"value", value->toString()}});
  }
  nlohmann::json json = {{"meta", std::move(meta)}};
  if (file.kind == LutFileKind::film) json["lut_count"] = file.payloads.size();
  const std::string text = json.dump();  // throws on a text that is not UTF-8

  const std::string base = cache_entry_base(file.kind, file.path, file.cache_dir);
  bool complete = true;
  if (file.kind == LutFileKind::film) {
    for (std::size_t i = 0; i < file.payloads.size(); ++i) {
      // The write stands before "&& complete" so that it runs for each payload, even after an
      // earlier one has failed.
      complete = write_entry_file(payload_path(file.kind, base, i), bytes_of(file.payloads[i])) && complete;
    }
  } else {
    // A camera record without a payload still writes an empty file, which replaces an older
    // payload; load_camera takes an empty payload as a miss.
    const std::string bytes = file.payloads.empty() ? std::string() : bytes_of(file.payloads.front());
    complete = write_entry_file(payload_path(file.kind, base, 0), bytes);
  }
  if (!complete) {
    // An older metadata file must not describe the payload files that are now half replaced.
    std::remove(meta_path(base).c_str());
    return;
  }
  write_entry_file(meta_path(base), text);
}

std::optional<XmpLutFile> load_cache_entry(LutFileKind kind, const std::string& path, const std::string& cache_dir) {
  const std::string base = cache_entry_base(kind, path, cache_dir);
  // Covers bad JSON, absent keys, wrong types and missing film payloads alike.
  try {
    return kind == LutFileKind::film ? load_film(path, cache_dir, base) : load_camera(path, cache_dir, base);
  } catch (const std::exception& e) {
    log_error(true, " *** ProfileFileCache::load: damaged entry %s (%s), the profile file is parsed again",
              meta_path(base).c_str(), e.what());
  }
  return std::nullopt;
}

}  // namespace lumidrex::platform::impl
