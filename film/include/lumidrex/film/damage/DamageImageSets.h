#pragma once
// The built-in film-damage images: light damage on black, 8-bit RGB PNG files.
//   dust       800: 0-199 128x128, 200-399 16x16, 400-599 32x32, 600-799 64x64
//   hairs      600: 0-199 128x128, 200-399 256x256, 400-599 64x64
//   scratches  200: 0-49 256x1024, 50-99 64x128, 100-149 128x256, 150-199 128x512
// The sets refer to the images embedded in the library; nothing is copied.

#include "lumidrex/film/ImageSet.h"

namespace lumidrex {

const ImageSet& dust_image_set();
const ImageSet& hairs_image_set();
const ImageSet& scratches_image_set();

}  // namespace lumidrex
