/*
 * Reads film (mlut) and camera (clut) profile files into XmpLutFile records. The public functions
 * only choose the kind and options: read tries the cache, then loads the file and passes its text
 * to parse, which decodes the packet, separates payloads from properties and stores the result in
 * the cache when a folder is given. Errors are logged once by failure and returned, so exceptions
 * derived from std::exception do not reach the caller.
 */
#include <exiv2/exiv2.hpp>

#include "ProfileFileCache.h"
#include "XmpToolkit.h"
#include "lumidrex/catalogue/XmpLutFile.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/core/Text.h"

namespace lumidrex::platform {
namespace {

const char* kind_name(LutFileKind kind) { return kind == LutFileKind::film ? "mlut" : "clut"; }

expected<XmpLutFile> failure(LutFileKind kind, Error error) {
  log_error(true, " *** XmpLutFile::read_%s_xmp: %s", kind_name(kind), error.message().c_str());
  return unexpected(std::move(error));
}

// A film profile has up to three payload keys, clutList[1] to clutList[3], a camera profile just
// clutList[1]. Other indexes are kept as ordinary properties.
bool is_payload_key(LutFileKind kind, const std::string& key) {
  const int last = kind == LutFileKind::film ? 3 : 1;
  for (int i = 1; i <= last; ++i) {
    if (key == xmp_payload_key(i)) return true;
  }
  return false;
}

expected<XmpLutFile> parse(LutFileKind kind, const std::string& packet, const std::string& path,
                           const std::string& cache_dir, bool with_payloads) {
  const char* name = kind_name(kind);
  try {
    impl::XmpDatums datums;
    if (impl::decode_xmp_packet(packet, datums) != 0) {
      return failure(kind, Error(ErrorCode::invalid_data,
                                 format_error("%s xmp file %s could not be parsed", name, path.c_str())));
    }
    XmpLutFile file(kind, path, cache_dir);
    // Gives a camera record its one payload slot up front, so that front() below has an element
    // and a profile without a payload ends up with an empty one.
    if (kind == LutFileKind::camera) file.payloads.emplace_back();
    for (auto& [key, value] : datums) {
      // When payloads are not wanted, their keys fall through to the properties and keep the
      // undecoded Base64 text.
      if (with_payloads && is_payload_key(kind, key)) {
        const std::string bytes = base64_decode(value->toString());
        XmpLutFile::Payload payload(bytes.begin(), bytes.end());
        if (kind == LutFileKind::film) {
          // Film payloads keep the order in which the parser delivers them; the index in the key
          // is not used for sorting.
          file.payloads.push_back(std::move(payload));
        } else {
          file.payloads.front() = std::move(payload);
        }
      } else {
        file.properties.insert_or_assign(key, std::move(value));
      }
    }
    if (!cache_dir.empty()) {
      try {
        // Files that cannot be written are only logged by the cache and the record is still
        // returned. An exception, such as text that is not UTF-8, fails the whole parse.
        impl::store_cache_entry(file);
      } catch (const std::exception& e) {
        return failure(kind, Error(ErrorCode::invalid_data, format_error("%s xmp file %s could not be writen to cache: %s",
                                                                         name, path.c_str(), e.what())));
      }
    }
    return file;
  } catch (const std::exception& e) {
    return failure(kind, Error(ErrorCode::not_found, e.what()));
  }
}

expected<XmpLutFile> read(LutFileKind kind, const std::string& path, const std::string& cache_dir, bool ignore_cache,
                          bool with_payloads) {
  try {
    // ignore_cache skips only the lookup: parse below still gets cache_dir and refreshes the
    // entry.
    if (!ignore_cache && !cache_dir.empty()) {
      if (auto cached = impl::load_cache_entry(kind, path, cache_dir)) return std::move(*cached);
    }
    auto packet = read_file(path, kMaxProfileFileSize);
    // read_file answers invalid_data for a file over the size limit; it is told apart here so that
    // other failures can be reported as not_found.
    if (!packet && packet.error().value() == static_cast<int>(ErrorCode::invalid_data)) {
      return failure(kind, Error(ErrorCode::invalid_data,
                                 format_error("%s xmp file %s is larger than %llu bytes", kind_name(kind), path.c_str(),
                                              static_cast<unsigned long long>(kMaxProfileFileSize))));
    }
    if (!packet) {
      return failure(kind, Error(ErrorCode::not_found, format_error("%s xmp file %s could not be opened or found",
                                                                    kind_name(kind), path.c_str())));
    }
    return parse(kind, *packet, path, cache_dir, with_payloads);
  } catch (const std::exception& e) {
    return failure(kind, Error(ErrorCode::not_found, e.what()));
  }
}

}  // namespace

expected<XmpLutFile> read_mlut_xmp(const std::string& path, const std::string& cache_dir, bool ignore_cache) {
  return read(LutFileKind::film, path, cache_dir, ignore_cache, true);
}

// Properties only: with an empty cache folder nothing is looked up or stored.
expected<XmpLutFile> read_mlut_xmp(const std::string& path) { return read(LutFileKind::film, path, {}, true, false); }

expected<XmpLutFile> read_clut_xmp(const std::string& path, const std::string& cache_dir, bool ignore_cache) {
  return read(LutFileKind::camera, path, cache_dir, ignore_cache, true);
}

// For a packet already in memory. The path is not opened; it names the record, appears in messages
// and determines the cache entry.
expected<XmpLutFile> parse_mlut_xmp(const std::string& packet, const std::string& path, const std::string& cache_dir,
                                    bool with_payloads) {
  return parse(LutFileKind::film, packet, path, cache_dir, with_payloads);
}

expected<XmpLutFile> parse_clut_xmp(const std::string& packet, const std::string& path, const std::string& cache_dir,
                                    bool with_payloads) {
  return parse(LutFileKind::camera, packet, path, cache_dir, with_payloads);
}

}  // namespace lumidrex::platform
