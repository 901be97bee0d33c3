/*
 * Reads and writes a profile's descriptive record as JSON, and builds copying on top of that pair.
 * The copy constructor writes the source with to_json and reads the result back with from_json,
 * and copy assignment goes through the copy constructor. A new member therefore has to be handled
 * in both functions under one key, or copies lose its value.
 */
#include "lumidrex/catalogue/common/ProfileInfo.h"

#include <nlohmann/json.hpp>

#include "lumidrex/catalogue/JsonRead.h"

namespace lumidrex::common::profile {
using lumidrex::impl::read_optional;
using lumidrex::impl::read_required;
using lumidrex::impl::read_value;

ProfileInfo::ProfileInfo(const ProfileInfo& other) : ProfileInfo() {
  nlohmann::json json;
  to_json(json, other);
  from_json(json, *this);
}

ProfileInfo& ProfileInfo::operator=(const ProfileInfo& other) {
  // The copy is complete before this object changes, so a conversion that throws leaves it as it
  // was. The temporary needs a move assignment to bind to; without one this line would call the
  // same operator again.
  if (this != &other) *this = ProfileInfo(other);
  return *this;
}

void from_json(const nlohmann::json& json, ProfileInfo& info) {
  read_required(json, "id", info.id);
  read_required(json, "author", info.author);
  read_required(json, "caption", info.caption);
  read_required(json, "maintainer", info.maintainer);
  read_required(json, "revision", info.revision);
  read_required(json, "url", info.url);
  read_required(json, "file_size", info.file_size);

  read_optional(json, "download_count", info.download_count);
  if (json.contains("exports")) {
    // A member missing from "exports" counts as 0.
    const auto& exports = json.at("exports");
    // value() applies its default just to an absent key: {"count": 3} passes on 3 and then 0,
    // while an explicit null is passed on as null.
    read_value(exports.value("count", nlohmann::json(0)), info.exports_count);
    read_value(exports.value("files", nlohmann::json(0)), info.exports_files);
  }
  read_optional(json, "updated_at", info.updated_at);
  read_required(json, "datetime", info.datetime);
  read_optional(json, "description", info.description);
  read_optional(json, "tags", info.tags);
  if (json.contains("local_path")) {
    read_value(json.at("local_path"), info.local_path);
  } else {
    // An absent path empties the member, so an object that is read into again keeps no earlier
    // path.
    info.local_path.clear();
  }
  read_optional(json, "is_published", info.is_published);
  read_optional(json, "is_photo_enabled", info.is_photo_enabled);
  read_optional(json, "is_video_enabled", info.is_video_enabled);
  read_optional(json, "ISO_index", info.ISO_index);
  read_optional(json, "expand_mode", info.expand_mode);
  read_optional(json, "expand_impact", info.expand_impact);
  read_optional(json, "color_type", info.color_type);
  read_optional(json, "film_type", info.film_type);
}

void to_json(nlohmann::json& json, const ProfileInfo& info) {
  json = nlohmann::json::object();
  json["id"] = info.id;
  json["author"] = info.author;
  json["caption"] = info.caption;
  json["url"] = info.url;
  json["local_path"] = info.local_path;
  json["maintainer"] = info.maintainer;
  json["revision"] = info.revision;
  json["file_size"] = info.file_size;
  json["download_count"] = info.download_count;
  // The nested pairs become an object: 3 and 7 give {"count":3,"files":7}, the shape from_json
  // looks up.
  json["exports"] = {{"count", info.exports_count}, {"files", info.exports_files}};
  json["updated_at"] = info.updated_at;
  json["datetime"] = info.datetime;
  json["description"] = info.description;
  json["tags"] = info.tags;
  json["ISO_index"] = info.ISO_index;
  json["expand_mode"] = info.expand_mode;
  json["expand_impact"] = info.expand_impact;
  json["is_published"] = info.is_published;
  json["is_video_enabled"] = info.is_video_enabled;
  json["is_photo_enabled"] = info.is_photo_enabled;
  json["color_type"] = info.color_type;
  json["film_type"] = info.film_type;
}

}  // namespace lumidrex::common::profile
