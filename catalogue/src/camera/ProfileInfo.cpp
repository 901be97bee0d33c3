/*
 * Converts camera profile records to and from JSON. Both directions use the same seventeen keys,
 * so a new field has to be added to both functions or it is lost on the way through the database
 * blob.
 */
#include "lumidrex/catalogue/camera/ProfileInfo.h"

#include <nlohmann/json.hpp>

#include "lumidrex/catalogue/JsonRead.h"

namespace lumidrex::camera {
using lumidrex::impl::read_optional;

// Found by the JSON library through argument-dependent lookup, so the function has to stay in the
// namespace of ProfileInfo. Keys are read one by one, and their order in the JSON does not matter.
void from_json(const nlohmann::json& json, ProfileInfo& info) {
  read_optional(json, "id", info.id);
  read_optional(json, "caption", info.caption);
  read_optional(json, "description", info.description);
  read_optional(json, "url", info.url);
  read_optional(json, "revision", info.revision);
  read_optional(json, "file_size", info.file_size);
  read_optional(json, "updated_at", info.updated_at);
  read_optional(json, "local_path", info.local_path);
  read_optional(json, "is_photo_enabled", info.is_photo_enabled);
  read_optional(json, "is_published", info.is_published);
  read_optional(json, "is_video_enabled", info.is_video_enabled);
  read_optional(json, "vendor_id", info.vendor_id);
  read_optional(json, "model_id", info.model_id);
  read_optional(json, "format_id", info.format_id);
  read_optional(json, "author", info.author);
  read_optional(json, "maintainer", info.maintainer);
  read_optional(json, "tags", info.tags);
}

// Starts from a fresh object, dropping whatever json held before, and then writes each key even
// when its field is empty or zero.
void to_json(nlohmann::json& json, const ProfileInfo& info) {
  json = nlohmann::json::object();
  json["id"] = info.id;
  json["caption"] = info.caption;
  json["description"] = info.description;
  json["url"] = info.url;
  json["revision"] = info.revision;
  json["updated_at"] = info.updated_at;
  json["file_size"] = info.file_size;
  json["local_path"] = info.local_path;
  json["is_photo_enabled"] = info.is_photo_enabled;
  json["is_published"] = info.is_published;
  json["is_video_enabled"] = info.is_video_enabled;
  json["vendor_id"] = info.vendor_id;
  json["model_id"] = info.model_id;
  json["format_id"] = info.format_id;
  json["author"] = info.author;
  json["maintainer"] = info.maintainer;
  json["tags"] = info.tags;
}

}  // namespace lumidrex::camera
