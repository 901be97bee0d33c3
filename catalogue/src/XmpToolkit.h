#pragma once
// Process-wide guard around the XMP toolkit: one lock covers its start, one decode and its stop.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Exiv2 {
class Value;
}

namespace lumidrex::platform::impl {

using XmpDatums = std::vector<std::pair<std::string, std::unique_ptr<Exiv2::Value>>>;

// Decodes the packet into its datums (full Exiv2 key and a copy of the value) in the parser's
// order. Returns the decoder's result: 0 on success. Exiv2 exceptions propagate.
int decode_xmp_packet(const std::string& packet, XmpDatums& datums);

}  // namespace lumidrex::platform::impl
