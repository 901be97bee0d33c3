/*
 * Gives typed access to the properties of a parsed LUT profile. The getters pass a short name to
 * get_property, which adds the prefix of the record's kind, looks the key up and hands back a
 * copy; text_or, int_or and the getters then convert it or fall back to a default.
 */
#include "lumidrex/catalogue/XmpLutFile.h"

#include <exiv2/exiv2.hpp>

#include <ctime>

#include "lumidrex/core/Files.h"

namespace lumidrex::platform {

std::string xmp_property_key(LutFileKind kind, const std::string& name) {
  return (kind == LutFileKind::film ? kMlutAttributesPrefix : kClutAttributesPrefix) + name;
}

// Index 2 gives the prefix followed by "clutList[2]". XMP arrays count from 1, and so does the
// reader.
std::string xmp_payload_key(int index) {
  return std::string(kClutListPrefix) + "clutList[" + std::to_string(index) + "]";
}

XmpLutFile::XmpLutFile(LutFileKind kind_, std::string path_, std::string cache_dir_)
    : path(std::move(path_)), cache_dir(std::move(cache_dir_)), kind(kind_) {}

// Defined here, where exiv2.hpp is included, because deleting the owned values needs the complete
// Exiv2::Value type.
XmpLutFile::~XmpLutFile() = default;
XmpLutFile::XmpLutFile(XmpLutFile&&) noexcept = default;
XmpLutFile& XmpLutFile::operator=(XmpLutFile&&) noexcept = default;

// The caller owns the returned copy and may outlive the record with it. Null stands for a missing
// key, a null entry or a failed copy.
std::unique_ptr<Exiv2::Value> XmpLutFile::get_property(const std::string& name) const {
  try {
    const auto it = properties.find(xmp_property_key(kind, name));
    if (it == properties.end() || !it->second) return nullptr;
    return std::unique_ptr<Exiv2::Value>(it->second->clone().release());
  } catch (...) {
    return nullptr;
  }
}

std::string XmpLutFile::text_or(const std::string& name, const std::string& fallback) const {
  const auto value = get_property(name);
  return value ? value->toString() : fallback;
}

std::int32_t XmpLutFile::int_or(const std::string& name, std::int32_t fallback) const {
  const auto value = get_property(name);
  if (!value) return fallback;
  try {
    return static_cast<std::int32_t>(value->toLong(0));
  } catch (...) {
    return fallback;  // a container value without element 0
  }
}

// The first source that exists wins. A stored nsid is returned even when its text is empty; a
// camera profile falls back to vendor-model-format ("A-B-C", or "--" when all three are missing),
// a film profile to its caption and then to the file name without extension.
std::string XmpLutFile::get_id() const {
  if (const auto id = get_property("nsid")) return id->toString();
  if (kind == LutFileKind::camera) return get_vendor() + "-" + get_model() + "-" + get_format();
  if (auto caption = get_caption(); !caption.empty()) return caption;
  return remove_extension(file_name_of(path));
}

std::string XmpLutFile::get_caption() const { return text_or("nscaption", {}); }
std::string XmpLutFile::get_author() const { return text_or("nsauthor", {}); }
std::int32_t XmpLutFile::get_revision() const { return int_or("nsrevision", 0); }
// Only the exact text "True" counts: "true", "1" or a missing property give false.
bool XmpLutFile::is_photo_enabled() const { return text_or("nsisPhotoEnabled", {}) == "True"; }
bool XmpLutFile::is_video_enabled() const { return text_or("nsisVideoEnabled", {}) == "True"; }

std::int32_t XmpLutFile::get_color_type() const { return int_or("nscolorType", 0); }
std::int32_t XmpLutFile::get_film_type() const { return int_or("nsfilmType", 0); }
std::int32_t XmpLutFile::get_iso_index() const { return int_or("nsISOIndex", 100); }
std::int32_t XmpLutFile::get_expand_blending_mode() const { return int_or("nsexpandBlendingMode", 0); }

float XmpLutFile::get_expand_impact() const {
  const auto value = get_property("nsexpandImpact");
  if (!value) return 1.0f;
  try {
    return value->toFloat(0);
  } catch (...) {
    return 1.0f;
  }
}

// Without a datetime property the result is the current time, so two calls can differ.
std::time_t XmpLutFile::get_datetime() const {
  const auto value = get_property("datetime");
  if (!value) return std::time(nullptr);
  // Fields after the first mismatch stay zero; the zone offset is not applied and the fields
  // are read as UTC, whatever the machine's time zone.
  const std::string text = value->toString();
  std::tm fields{};
  ::strptime(text.c_str(), "%Y-%m-%dT%T%z", &fields);
  fields.tm_isdst = 0;
  fields.tm_gmtoff = 0;
  // "2020-01-02T03:04:05+0200" gives 1577934245, the same as with "+0000".
  return ::timegm(&fields);
}

std::string XmpLutFile::get_vendor() const { return text_or("nsvendor", {}); }
std::string XmpLutFile::get_model() const { return text_or("nsmodel", {}); }
std::string XmpLutFile::get_format() const { return text_or("nsformat", {}); }

}  // namespace lumidrex::platform
