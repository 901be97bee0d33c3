#pragma once
// The built-in gate frames and perforation strips of each film format. Shared sets are one
// object: Standard 16mm's gate styles are Super 35mm's, and the 16mm formats share strips.

#include <cstddef>

#include "lumidrex/film/ImageSet.h"

namespace lumidrex::impl {

struct GateImageSets {
  const ImageSet* normal;   // 10 frames each
  const ImageSet* sharp;
  const ImageSet* rounded;
  const ImageSet* off;      // 1 frame
  const ImageSet* perforation_negative;  // 10 strips each
  const ImageSet* perforation_positive;
};

// Sets of the format at index in the gate table (0 Super 8mm .. 6 Ultra Panavision 65mm).
GateImageSets gate_image_sets(std::size_t format);

}  // namespace lumidrex::impl
