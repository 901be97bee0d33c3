#pragma once
// Test profile files: square 2D LUT pictures and the XMP packets of .mlut and .clut files.

#include <string>
#include <utility>
#include <vector>

#include "lumidrex/catalogue/XmpLutFile.h"

namespace lumidrex::test::fixtures {

// darker and brighter: the under- and overexposed stock of the exposure profile.
enum class LutVariant { identity, warm, inverted, gamma, darker, brighter };

// PNG of a square 2D LUT with `tiles` tiles per side: tiles^3 x tiles^3 pixels, tiles^2 levels per
// axis. Tile (tx, ty) holds blue level tx + tiles * ty; inside a tile x is the red level and y the
// green level; a level l stands for l / tiles^2. The picture is RGB (16-bit by default).
std::string square_lut_png(int tiles, LutVariant variant, int depth = 16);

// Expected RGB (0..1) of a variant at the given levels, the formula the pictures are made from.
void variant_colour(LutVariant variant, double red, double green, double blue, double rgb[3]);

using Properties = std::vector<std::pair<std::string, std::string>>;

// XMP packet of a LUT profile file: the properties (name, text) in the kind's attribute struct
// and payload item i + 1 holding payload_texts[i] verbatim. Each payload item carries a
// qualifier, so Exiv2 reports every item under its own key.
std::string lut_packet(platform::LutFileKind kind, const Properties& properties,
                       const std::vector<std::string>& payload_texts);

// A film profile packet (id as nsid) whose payloads are the 16-bit pictures of `tiles` tiles of
// the variants, in order: under, normal and over exposure for three.
std::string film_profile_packet(const std::string& id, const std::vector<LutVariant>& variants, int tiles = 4);

// Base64 without line breaks.
std::string base64(const std::string& bytes);

// Every property name of the kind with a sample value.
Properties full_properties(platform::LutFileKind kind);

// Writes the standard set of fixture files into folder (see make_profile_fixtures.cpp).
void write_standard_fixtures(const std::string& folder);

}  // namespace lumidrex::test::fixtures
