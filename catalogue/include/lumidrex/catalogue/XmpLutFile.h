#pragma once
// LUT profile files (.mlut film and print profiles, .clut camera profiles): XMP packets with
// descriptive properties and Base64 payloads, each payload an image file of a square 2D LUT.
//
// get_property hands out Exiv2 values; include <exiv2/value.hpp> to use them.

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lumidrex/core/Error.h"

namespace Exiv2 {
class Value;
}

namespace lumidrex::platform {

// Film and print profiles are .mlut files, camera profiles .clut files.
enum class LutFileKind { film, camera };

// Attribute prefixes of the properties, followed by the property name.
inline constexpr const char* kMlutAttributesPrefix = "Xmp.Lumidrex.mlutAttributes.undo[1]/rdf:";
inline constexpr const char* kClutAttributesPrefix = "Xmp.Lumidrex.clutAttributes.undo[1]/rdf:";
// Payload i (from 1) of either kind: this prefix, then "clutList[" i "]".
inline constexpr const char* kClutListPrefix = "Xmp.Lumidrex.mlutClutList.undo[1]/rdf:";

// Full XMP key of a property of the kind.
std::string xmp_property_key(LutFileKind kind, const std::string& name);
// Full XMP key of payload index (1-based).
std::string xmp_payload_key(int index);

// One parsed LUT profile file.
class XmpLutFile {
 public:
  using Properties = std::map<std::string, std::unique_ptr<Exiv2::Value>>;
  using Payload = std::vector<std::uint8_t>;

  XmpLutFile(LutFileKind kind, std::string path, std::string cache_dir);
  ~XmpLutFile();
  XmpLutFile(XmpLutFile&&) noexcept;
  XmpLutFile& operator=(XmpLutFile&&) noexcept;
  XmpLutFile(const XmpLutFile&) = delete;
  XmpLutFile& operator=(const XmpLutFile&) = delete;

  std::string path;       // as given to the reader (UTF-8)
  std::string cache_dir;  // may be empty
  Properties properties;  // every non-payload datum, by full XMP key
  std::vector<Payload> payloads;
  LutFileKind kind;

  // Copy of the value under the kind's attribute prefix + name; null when missing.
  std::unique_ptr<Exiv2::Value> get_property(const std::string& name) const;
  const std::vector<Payload>& get_payloads() const { return payloads; }

  // Both kinds.
  std::string get_id() const;
  std::string get_caption() const;
  std::string get_author() const;
  std::int32_t get_revision() const;
  bool is_photo_enabled() const;
  bool is_video_enabled() const;

  // Film and print profiles.
  std::int32_t get_color_type() const;
  std::int32_t get_film_type() const;
  std::int32_t get_iso_index() const;
  std::int32_t get_expand_blending_mode() const;
  float get_expand_impact() const;
  // Seconds since 1970-01-01 UTC of "datetime" read as UTC; the current time when missing.
  std::time_t get_datetime() const;

  // Camera profiles.
  std::string get_vendor() const;
  std::string get_model() const;
  std::string get_format() const;

 private:
  std::string text_or(const std::string& name, const std::string& fallback) const;
  std::int32_t int_or(const std::string& name, std::int32_t fallback) const;
};

// Largest profile file (and cache entry file) read: far above any real profile.
inline constexpr std::uint64_t kMaxProfileFileSize = 256ull * 1024 * 1024;

// Full read with payloads. With a cache folder and ignore_cache false a usable cache entry is
// returned without parsing; every parse with a cache folder rewrites the entry.
// 602: file cannot be opened, is no regular file (a FIFO or device is refused without waiting
// on it), or any other failure; 604: file larger than kMaxProfileFileSize, packet cannot be
// parsed or the entry cannot be written. Never throws.
expected<XmpLutFile> read_mlut_xmp(const std::string& path, const std::string& cache_dir, bool ignore_cache);
// Metadata only: no cache, no payload extraction (payload items stay properties).
expected<XmpLutFile> read_mlut_xmp(const std::string& path);
expected<XmpLutFile> read_clut_xmp(const std::string& path, const std::string& cache_dir, bool ignore_cache);

// Parse steps of the readers over the packet text.
expected<XmpLutFile> parse_mlut_xmp(const std::string& packet, const std::string& path, const std::string& cache_dir,
                                    bool with_payloads);
expected<XmpLutFile> parse_clut_xmp(const std::string& packet, const std::string& path, const std::string& cache_dir,
                                    bool with_payloads);

}  // namespace lumidrex::platform
