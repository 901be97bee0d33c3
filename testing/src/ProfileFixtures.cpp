/*
 * Builds LUT test data from formulas, so a test can work out the expected colours through
 * variant_colour. square_lut_png paints one colour variant as a tiled picture, base64 turns its
 * PNG bytes into a single line of text, and lut_packet wraps such texts and a set of properties in
 * an XMP packet. write_standard_fixtures runs this chain for a fixed set of files and stores the
 * pictures beside the packets. The functions share no state.
 */
#include "lumidrex/testing/ProfileFixtures.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "lumidrex/core/Text.h"

namespace lumidrex::test::fixtures {
namespace {

// Works one character at a time, so the ampersand of an entity it has just added is not escaped
// again. Apostrophes pass unchanged, which is enough because the results are placed in element
// text.
std::string xml_escape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Replaces an existing file; binary mode keeps PNG bytes as they are. If the folder is missing the
// open fails, the insertion does nothing, and the check after it throws.
void write_file(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

// Writes the result in red, green, blue order, so rgb needs room for three values. Inputs are
// expected in 0..1 and are not clamped.
void variant_colour(LutVariant variant, double red, double green, double blue, double rgb[3]) {
  switch (variant) {
    case LutVariant::identity:
      rgb[0] = red, rgb[1] = green, rgb[2] = blue;
      break;
    case LutVariant::warm:
      // Only red can pass 1 here: 0.9375 gives 1.05125 and is held at 1. Blue shrinks, so 0.5
      // becomes 0.45.
      rgb[0] = std::min(1.0, red * 1.1 + 0.02), rgb[1] = green, rgb[2] = blue * 0.9;
      break;
    case LutVariant::inverted:
      rgb[0] = 1.0 - red, rgb[1] = 1.0 - green, rgb[2] = 1.0 - blue;
      break;
    case LutVariant::gamma:
      // Lifts the middle and keeps both ends: 0 stays 0, 1 stays 1, and 0.5 becomes about 0.73.
      rgb[0] = std::pow(red, 1 / 2.2), rgb[1] = std::pow(green, 1 / 2.2), rgb[2] = std::pow(blue, 1 / 2.2);
      break;
    case LutVariant::darker:
      rgb[0] = red * 0.6, rgb[1] = green * 0.6, rgb[2] = blue * 0.6;
      break;
    case LutVariant::brighter:
      // The offset lifts black to 0.08, and inputs from 0.736 up end at 1.
      rgb[0] = std::min(1.0, red * 1.25 + 0.08), rgb[1] = std::min(1.0, green * 1.25 + 0.08),
      rgb[2] = std::min(1.0, blue * 1.25 + 0.08);
      break;
  }
}

// Lays the colour cube out as tiles by tiles squares: red grows along x inside a square, green
// along y, and blue steps from square to square, left to right and then down. With tiles 4 there
// are 16 levels and a side of 64 pixels. A depth of 16 gives 16-bit channels, any other value
// 8-bit ones.
std::string square_lut_png(int tiles, LutVariant variant, int depth) {
  const int levels = tiles * tiles;
  const int side = levels * tiles;
  const double max_value = depth == 16 ? 65535.0 : 255.0;
  cv::Mat picture(side, side, depth == 16 ? CV_16UC3 : CV_8UC3);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // For tiles 4, the pixel at x 20, y 35 has red level 20 % 16 = 4, green level 35 % 16 = 3
      // and blue level 1 + 4 * 2 = 9.
      const int blue_level = x / levels + tiles * (y / levels);
      double rgb[3];
      // Dividing by the level count makes the highest of 16 levels 15/16 = 0.9375; expected values
      // must use the same scale.
      variant_colour(variant, double(x % levels) / levels, double(y % levels) / levels, double(blue_level) / levels,
                     rgb);
      for (int c = 0; c < 3; ++c) {
        // The clamp keeps the value within range of the narrowing casts below. At 16 bits, 0.25
        // becomes 16383.75 and rounds to 16384.
        const double v = std::lround(std::clamp(rgb[c], 0.0, 1.0) * max_value);
        // OpenCV keeps pixels as BGR: channel 2 - c holds colour c.
        if (depth == 16) {
          picture.at<cv::Vec3w>(y, x)[2 - c] = static_cast<unsigned short>(v);
        } else {
          picture.at<cv::Vec3b>(y, x)[2 - c] = static_cast<unsigned char>(v);
        }
      }
    }
  }
  std::vector<unsigned char> png;
  if (!cv::imencode(".png", picture, png)) throw std::runtime_error("PNG encoding failed");
  return std::string(png.begin(), png.end());
}

// Drops the line breaks of the encoder, so a payload is one unbroken run of text inside its
// element.
std::string base64(const std::string& bytes) {
  std::string text = base64_encode(bytes, 76);
  std::erase(text, '\r');
  std::erase(text, '\n');
  return text;
}

// Property names go into the tags unescaped, so they must be valid XML names; values and payload
// texts are escaped. Payloads keep the order of the list.
std::string lut_packet(platform::LutFileKind kind, const Properties& properties,
                       const std::vector<std::string>& payload_texts) {
  // The kind changes only this element name; the payload list further down is named alike for film
  // and camera.
  const std::string attributes = kind == platform::LutFileKind::film ? "mlutAttributes.undo" : "clutAttributes.undo";
  std::string xml;
  xml += "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
  xml += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n";
  xml += " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n";
  xml += "  <rdf:Description rdf:about=\"\" xmlns:Lumidrex=\"http://ns.lumidrex.org/lut/1.0/\">\n";
  xml += "   <Lumidrex:" + attributes + ">\n    <rdf:Seq>\n     <rdf:li rdf:parseType=\"Resource\">\n";
  for (const auto& [name, value] : properties) {
    xml += "      <rdf:" + name + ">" + xml_escape(value) + "</rdf:" + name + ">\n";
  }
  xml += "     </rdf:li>\n    </rdf:Seq>\n   </Lumidrex:" + attributes + ">\n";
  // Without payloads the whole list element is left out rather than written empty.
  if (!payload_texts.empty()) {
    xml += "   <Lumidrex:mlutClutList.undo>\n    <rdf:Seq>\n     <rdf:li rdf:parseType=\"Resource\">\n";
    xml += "      <rdf:clutList>\n       <rdf:Seq>\n";
    for (const auto& text : payload_texts) {
      xml += "        <rdf:li rdf:parseType=\"Resource\"><rdf:value>" + xml_escape(text) +
             "</rdf:value><Lumidrex:format>png</Lumidrex:format></rdf:li>\n";
    }
    xml += "       </rdf:Seq>\n      </rdf:clutList>\n     </rdf:li>\n    </rdf:Seq>\n   </Lumidrex:mlutClutList.undo>\n";
  }
  xml += "  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"r\"?>\n";
  return xml;
}

// The order of variants becomes the order of the payloads, and a repeated variant is written
// again.
std::string film_profile_packet(const std::string& id, const std::vector<LutVariant>& variants, int tiles) {
  std::vector<std::string> payloads;
  for (const LutVariant variant : variants) payloads.push_back(base64(square_lut_png(tiles, variant)));
  return lut_packet(platform::LutFileKind::film, {{"nsid", id}}, payloads);
}

Properties full_properties(platform::LutFileKind kind) {
  if (kind == platform::LutFileKind::film) {
    // The description holds angle brackets and an ampersand, so the packet is well-formed only
    // because xml_escape replaces them.
    return {{"nsid", "lumidrex-stock-250d"},
            {"nscaption", "Stock 250D"},
            {"nsdescription", "Daylight negative <tungsten & daylight>"},
            {"nsrevision", "7"},
            {"nscolorType", "2"},
            {"nsISOIndex", "250"},
            {"nsexpandBlendingMode", "3"},
            {"nsexpandImpact", "0.75"},
            {"nsauthor", "Lumidrex Lab"},
            {"nsmaintainer", "Profile Desk"},
            {"nslutSize", "16"},
            {"nsfilmType", "1"},
            {"nslutType", "square"},
            {"nsisPrinted", "False"},
            {"nsisPrintMedia", "False"},
            {"nsisPhotoEnabled", "True"},
            {"nsisVideoEnabled", "False"},
            {"nstags", "negative,daylight"},
            {"datetime", "2021-07-01T12:00:00+0200"}};
  }
  return {{"nsrevision", "4"},
          {"nsauthor", "Lumidrex Lab"},
          {"nscaption", "Alpha S-Log3"},
          {"nsdescription", "Camera log to scene linear"},
          {"nsmaintainer", "Profile Desk"},
          {"nslutSize", "16"},
          {"nsfilmType", "0"},
          {"nslutType", "square"},
          {"nstags", "camera,log"},
          {"datetime", "2022-03-04T05:06:07+0000"},
          {"nsorder", "12"},
          {"nsisPhotoEnabled", "False"},
          {"nsisVideoEnabled", "True"},
          {"nsid", "alpha-slog3-sgamut3"},
          {"nsvendor", "alpha"},
          {"nsmodel", "a7s3"},
          {"nsformat", "slog3"}};
}

// The folder must exist already, since write_file creates none. A throw part-way leaves the files
// written so far.
void write_standard_fixtures(const std::string& folder) {
  using platform::LutFileKind;
  // Four tiles a side give 16 levels, the number full_properties states as nslutSize. These four
  // pictures are encoded once and the same bytes go to the .png files and the packets, so a
  // decoded payload can be compared byte for byte.
  const std::string identity = square_lut_png(4, LutVariant::identity);
  const std::string warm = square_lut_png(4, LutVariant::warm);
  const std::string gamma = square_lut_png(4, LutVariant::gamma);
  const std::string inverted = square_lut_png(4, LutVariant::inverted, 8);
  write_file(folder + "/identity.png", identity);
  write_file(folder + "/warm.png", warm);
  write_file(folder + "/gamma.png", gamma);
  write_file(folder + "/inverted.png", inverted);

  // Film: under, normal and over exposure payloads with every property.
  write_file(folder + "/film_full.mlut",
             lut_packet(LutFileKind::film, full_properties(LutFileKind::film), {base64(warm), base64(identity), base64(gamma)}));
  // Film exposures: darker under, identity normal, brighter over.
  write_file(folder + "/darker.png", square_lut_png(4, LutVariant::darker));
  write_file(folder + "/brighter.png", square_lut_png(4, LutVariant::brighter));
  // film_profile_packet draws its pictures anew at its own default tile count, so they match
  // darker.png and brighter.png only while that default is 4.
  write_file(folder + "/film_exposures.mlut",
             film_profile_packet("exposures", {LutVariant::darker, LutVariant::identity, LutVariant::brighter}));
  // Film without any descriptive property: every getter falls back.
  write_file(folder + "/film_bare.mlut", lut_packet(LutFileKind::film, {}, {base64(identity)}));
  // Film with a fourth payload item, which is an ordinary property.
  write_file(folder + "/film_four.mlut",
             lut_packet(LutFileKind::film, {{"nsid", "four"}},
                        {base64(identity), base64(warm), base64(gamma), base64(inverted)}));
  // Camera with every property and one payload.
  write_file(folder + "/camera_full.clut",
             lut_packet(LutFileKind::camera, full_properties(LutFileKind::camera), {base64(inverted)}));
  // Camera without id: the id is built from vendor, model and format.
  write_file(folder + "/camera_bare.clut",
             lut_packet(LutFileKind::camera, {{"nsvendor", "beta"}, {"nsformat", "raw"}}, {base64(identity)}));
  // Camera with a second payload item, which is an ordinary property.
  write_file(folder + "/camera_two.clut",
             lut_packet(LutFileKind::camera, {{"nsid", "two"}}, {base64(identity), base64(warm)}));
}

}  // namespace lumidrex::test::fixtures
