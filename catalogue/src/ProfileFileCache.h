#pragma once
// On-disk cache of parsed LUT profile files: a JSON metadata file with the XMP properties and one
// binary file per payload, so that a later read needs neither the XMP parser nor Base64.

#include <optional>
#include <string>

#include "lumidrex/catalogue/XmpLutFile.h"

namespace lumidrex::platform::impl {

// Folder, "/" unless it already ends with "/", "mlut_" or "clut_", decimal FNV-1a of the path.
std::string cache_entry_base(LutFileKind kind, const std::string& path, const std::string& cache_dir);

// Writes the payload files and then the metadata file, each to a temporary name renamed into
// place. A file that cannot be written is skipped (and no metadata is written after a failed
// payload). Throws what the JSON writer throws, before anything is written.
void store_cache_entry(const XmpLutFile& file);

// The cached record of a usable entry, or nothing. A damaged entry is logged and counts as missing.
std::optional<XmpLutFile> load_cache_entry(LutFileKind kind, const std::string& path, const std::string& cache_dir);

}  // namespace lumidrex::platform::impl
