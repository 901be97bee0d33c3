/*
 * Builds JSON state documents in which each record has the keys of a chosen version. A row of the
 * table gives the versions; Document walks the state from the top, and one method per record
 * returns that record as finished JSON text, which its parent embeds as a member value. Later keys
 * are added by comparing the row's number with the version that introduced them. The class
 * remembers which record types it has already written, so a Document yields one complete text and
 * a new one is needed for the next.
 */
#pragma once
// State files of the older class versions that the readers accept, written by hand from the
// record tables (which key each version holds), not by today's writer. Each document sets the
// version of every record whose keys change between versions; the others carry the one
// version they have.

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace lumidrex::fuzz::older {

// The version of each record that has version-gated keys.
struct Versions {
  // Labels the document; it is not written into the JSON.
  const char* name;
  // These are all plain ints filled by position, so a new field must be added at the same place in
  // every row of the table. A 0 for damage or overscan means the state is too old to hold that
  // record. A developer 0 means the same below input version 8, but is a real version at 8.
  int state, input, developer, film, print, grain, halation, output, false_colors, exports, damage, overscan;
};

// From the oldest to the newest form of each record: every version below the current one
// appears at least once; developer records exist only inside an input record of version 8,
// film damage from state version 6 and overscan from 7.
inline constexpr Versions documents[] = {
    // name                  state in dev film prnt grn hal out fc exp dmg ovs
    {"state_v1_oldest", 1, 1, 0, 1, 1, 1, 1, 1, 1, 2, 0, 0},
    {"state_v2_records_v2", 2, 2, 0, 2, 2, 2, 2, 2, 2, 3, 0, 0},
    {"state_v3_input_v3", 3, 3, 0, 3, 3, 3, 3, 3, 3, 3, 0, 0},
    {"state_v5_input_v5", 5, 5, 0, 2, 4, 4, 2, 4, 3, 2, 0, 0},
    {"state_v6_damage_v1", 6, 4, 0, 3, 5, 5, 3, 2, 2, 4, 1, 0},
    {"state_v6_damage_v2", 6, 7, 0, 1, 3, 2, 1, 3, 1, 3, 2, 0},
    {"state_v7_developer_v1", 7, 8, 1, 3, 5, 5, 3, 4, 3, 4, 3, 1},
    {"state_v7_developer_v0", 7, 8, 0, 2, 4, 3, 2, 1, 2, 4, 2, 2},
    {"state_v7_current", 7, 8, 2, 3, 5, 5, 3, 4, 3, 4, 3, 2},
};

// Turns one row into text. For example, state_v6_damage_v1 has state 6 and input 4: it gets
// film_compression and film_damage but no overscan, and its input has wb, precision_half and
// space_active but no developer.
class Document {
 public:
  // Keeps a reference, so the row must outlive the Document. The rows of the constant table do; a
  // temporary would not.
  explicit Document(const Versions& v) : v_(v) {}

  // Call it once per Document: a second call would find every type already seen and leave out all
  // the versions.
  std::string text() { return "{\"state\": " + object("State", v_.state, state_members()) + "}"; }

 private:
  using Members = std::vector<std::pair<std::string, std::string>>;

  // Adds the quotes without escaping anything, so the text must hold no quote, backslash or
  // control character.
  static std::string quoted(const std::string& s) { return "\"" + s + "\""; }
  // std::to_string writes six decimals, so 0.1 becomes 0.100000 and -30 becomes -30.000000. Values
  // that must appear as integers or in another form are given as string literals instead.
  static std::string number(double value) { return std::to_string(value); }
  // A bounded value without a version of its own: range(10, 0, 100) holds value 10, min 0 and max
  // 100. Nothing checks that the value lies between the bounds.
  static std::string range(double value, double min, double max) {
    return "{\"value\": " + number(value) + ", \"min\": " + number(min) + ", \"max\": " + number(max) + "}";
  }
  // Member values are taken as finished JSON and copied as they are, so strings must already have
  // gone through quoted(), while keys are quoted here. The order is kept, duplicate keys are not
  // merged, and no members give "{}".
  static std::string plain(const Members& members) {
    std::string out = "{";
    for (const auto& [key, value] : members) {
      // Only the opening brace has been written before the first member, so a longer text means a
      // comma is due.
      if (out.size() > 1) out += ", ";
      out += quoted(key) + ": " + value;
    }
    return out + "}";
  }
  // A record's object; the first of its type carries "cereal_class_version".
  std::string object(const std::string& type, int version, Members members) {
    // The version goes in front of the other members and is written even when it is 0. What counts
    // as first is the order of the calls, which has to match the order in the text; braced lists
    // ensure this because they are evaluated from left to right. Of the six TimeCurve records, for
    // example, only the exposure curve of film_breath carries the version.
    if (seen_.insert(type).second) members.insert(members.begin(), {"cereal_class_version", std::to_string(version)});
    return plain(members);
  }

  // Only id and local_path follow the argument; the hashes are the same for every id. They are
  // written as literals because id_hash is too large for a signed 64-bit integer and would lose
  // digits as a double.
  std::string clut(const std::string& id) {
    return plain({{"id", quoted(id)},
                  {"is_exist", "false"},
                  {"normalize", "true"},
                  {"id_hash", "12638153115695167455"},
                  {"local_path", quoted("/LUTs/film/" + id + ".mlut")},
                  {"cache_dir_path", quoted("")},
                  {"storage_dir_path", quoted("")},
                  {"path_hash", "0"},
                  {"cache_dir_hash", "0"},
                  {"storage_dir_hash", "0"}});
  }

  std::string developer() {
    Members m;
    // Only versions 0 and 1 have this key, and they differ in its value: 0 writes true, 1 writes
    // false. From version 2 on the record starts with "enabled".
    if (v_.developer < 2) m.push_back({"include", v_.developer == 0 ? "true" : "false"});
    m.insert(m.end(), {{"enabled", "true"},
                       {"contrast", range(-30, -100, 100)},
                       {"midtone_point", range(50, -100, 100)},
                       {"color_contrast", range(0, -100, 100)},
                       {"color_boost", range(10, 0, 100)}});
    return object("Developer", v_.developer, m);
  }

  // A dotted name such as "space.type" is one flat key, not a path into a nested object. Camera,
  // its exposure and CAReduction have fixed versions, so the row does not change them.
  std::string input() {
    Members m = {
        {"enabled", "true"},
        {"space.type", "30"},
        {"space.id", quoted("camera")},
        {"space.name", quoted("Camera")},
        {"space.expandable", "true"},
        {"space.transform_func.is_identity", "false"},
        {"space.transform_lut.is_identity", "true"},
        {"camera", object("Camera", 1,
                          {{"enabled", "true"},
                           {"profile", clut("arri-alexa-logc3")},
                           {"exposure", object("Camera::Exposure", 0,
                                               {{"enabled", "true"},
                                                {"compensation", "0.5"},
                                                {"min", "-4.0"},
                                                {"max", "4.0"},
                                                {"delim", "1.0"}})}})},
        {"ca_reduction", object("CAReduction", 1,
                                {{"enabled", "false"},
                                 {"basic_size", "2.0"},
                                 {"amount", range(50, 0, 100)},
                                 {"details", range(10, 0, 100)}})},
    };
    // The conditions add up, so version 4 has the keys of 2, 3 and 4. Versions 5 and 7 write the
    // same keys as 4 and differ only in the version number.
    if (v_.input >= 2) {
      m.push_back({"wb", object("WhiteBalance", 1, {{"temperature", range(6500, 2000, 15000)}, {"tint", range(0, -100, 100)}})});
    }
    if (v_.input >= 3) m.push_back({"precision_half", "true"});
    if (v_.input >= 4) m.push_back({"space_active", "true"});
    // The only use of developer(), which is why the row's developer number has no effect below
    // input version 8.
    if (v_.input >= 8) m.push_back({"developer", developer()});
    return object("Input", v_.input, m);
  }

  // Serves both the camera film and the print media. The two share one record type, and the second
  // carries no version, so both must take their keys from the same v_.film. Version 3 has the keys
  // of version 2.
  std::string film_profile(const std::string& id) {
    Members m = {{"enabled", "true"},
                 {"iso_index", "2.0"},
                 {"compression_impact", range(30, 0, 100)},
                 {"compression_enabled", "true"},
                 {"profile", clut(id)}};
    if (v_.film >= 2) m.push_back({"compensate_paper", "true"});
    return object("FilmProfile", v_.film, m);
  }

  // Unlike range(), this is a versioned record, with bounds fixed at 0 and 1.
  std::string cut(double value) { return object("Cut", 1, {{"value", number(value)}, {"min", "0.0"}, {"max", "1.0"}}); }

  // Holds the first Cut records of the document, so "blacks" carries their version and "whites"
  // does not. The "clipping" group is a plain object and never has one.
  std::string expand() {
    return object("Expand", 1,
                  {{"enabled", "true"},
                   {"auto_enabled", "false"},
                   {"blacks", cut(0.02)},
                   {"whites", cut(0.98)},
                   {"value.mode", "1"},
                   {"value.impact", "0.75"},
                   {"clipping", plain({{"low", "0.0"}, {"high", "1.0"}})}});
  }

  // ColorHead and its blending are records of their own inside this one, each with a version,
  // while the ranges beside them have none.
  std::string print() {
    Members m = {{"enabled", "true"},
                 {"print_density", "0.1"},
                 {"exposure", "3"},  // an integer where a number is read
                 {"tonal_contrast", range(5, -100, 100)},
                 {"color_density", range(0, -100, 100)},
                 {"saturation", range(-10, -100, 100)},
                 {"print_film_emulation", "true"},
                 {"print_model", "200"},
                 {"color_head", object("ColorHead", 1,
                                       {{"enabled", "true"},
                                        {"yellow", range(2, -50, 50)},
                                        {"magenta", range(-1, -50, 50)},
                                        {"cyan", range(0, -50, 50)},
                                        {"preserve_exposure", range(100, 0, 100)},
                                        {"blending", object("ColorHead::Blending", 0,
                                                            {{"mode", "4"}, {"opacity", range(80, 0, 100)}})},
                                        {"preserve_density", "false"},
                                        {"colors_gang", "true"}})}};
    // Three separate additions: version 2 brings the cineon key, 3 the print media and 4 the
    // toning. Version 5 has the same keys as 4. A print media profile appears only after the
    // state's own film profile, so it carries no version.
    if (v_.print >= 2) m.push_back({"cineon_print_space", "true"});
    if (v_.print >= 3) m.push_back({"print_media", film_profile("p1-fuji-3513")});
    if (v_.print >= 4) {
      m.push_back({"toning", object("SplitToning", 1,
                                    {{"enabled", "true"},
                                     {"shadows", range(10, -100, 100)},
                                     {"midtones", range(0, -100, 100)},
                                     {"highlights", range(-10, -100, 100)}})});
    }
    return object("Print", v_.print, m);
  }

  // canvas_size is a plain pair of numbers, so only the Grain record itself has a version.
  std::string grain() {
    Members m = {{"scale", range(1.5, 0, 1000)},
                 {"enabled", "true"},
                 {"canvas_size", plain({{"width", "1920.0"}, {"height", "1080.0"}})},
                 {"amount", range(40, 0, 100)},
                 {"shadows", range(30, 0, 100)},
                 {"midtones", range(50, 0, 100)},
                 {"highlights", range(20, 0, 100)},
                 {"color", range(10, 0, 100)},
                 {"cluster_size", "2.5"},
                 {"rotation", "15.0"},
                 {"is_colored", "true"},
                 {"is_clustered", "false"}};
    // Version 2 adds the resolution keys and version 3 the type; versions 4 and 5 have the same
    // keys as 3.
    if (v_.grain >= 2) m.insert(m.end(), {{"resolution_factor", range(2, 0, 4)}, {"resolution_type", "1"}});
    if (v_.grain >= 3) m.push_back({"type", "1"});
    return object("Grain", v_.grain, m);
  }

  // A plain group without a version, shared by bloom, halation and vignette. Its "mode" is a
  // boolean, not a number.
  static std::string mask_view() { return plain({{"mode", "false"}, {"level", "0.5"}}); }

  // The groups nested here, down to the thresholds inside "bloom", are plain objects. Only the
  // outer record has a version, and it is fixed at 1, so every document holds the same bloom.
  std::string bloom() {
    return object("Bloom", 1,
                  {{"enabled", "true"},
                   {"mask_view", mask_view()},
                   {"basic_size", "8.0"},
                   {"lights_mask_level", range(70, 0, 100)},
                   {"edges_mask", plain({{"edge_radius", "2.0"},
                                         {"edge_width", "1.0"},
                                         {"edge_strength", "0.5"},
                                         {"details_radius", range(3, 0, 10)}})},
                   {"bloom", plain({{"thresholds", plain({{"upper_value", "1.0"}, {"min", "0.0"}, {"max", "2.0"}})},
                                    {"diffusion_amount", range(40, 0, 100)},
                                    {"brightness_amplify", range(10, 0, 100)},
                                    {"inverse_mask", plain({{"edge_radius", "4.0"}})}})},
                   {"falloff", range(50, 0, 100)},
                   {"saturation", range(0, -100, 100)},
                   {"impact", range(30, 0, 100)}});
  }

  // One key depends on the version: smoothness, from 2 on. Version 3 writes the same keys as 2.
  std::string halation() {
    Members m = {{"enabled", "true"},
                 {"basic_size", "12.0"},
                 {"mask_view", mask_view()},
                 {"exposure", plain({{"threshold", range(80, 0, 100)},
                                     {"low", range(10, 0, 100)},
                                     {"high", range(90, 0, 100)}})},
                 {"local_diffusion", range(20, 0, 100)},
                 {"hue", range(10, -180, 180)},
                 {"power", range(50, 0, 100)},
                 {"blue_compensation", range(0, 0, 100)},
                 {"global_diffusion", range(5, 0, 100)},
                 {"opacity", range(100, 0, 100)}};
    if (v_.halation >= 2) m.push_back({"smoothness", range(30, 0, 100)});
    return object("Halation", v_.halation, m);
  }

  // The same in every document. The position holds a further plain object for its coordinates, so
  // it is two levels deep.
  std::string vignette() {
    return object("Vignette", 1,
                  {{"enabled", "true"},
                   {"mask_view", mask_view()},
                   {"gradient", plain({{"value0", range(20, 0, 100)}, {"value1", range(80, 0, 100)}})},
                   {"exposure", range(-1, -5, 5)},
                   {"position", plain({{"coord", plain({{"value0", "0.5"}, {"value1", "0.25"}})},
                                       {"in_progress", "false"}})},
                   {"ratio", range(1, 0, 2)},
                   {"opacity", range(100, 0, 100)}});
  }

  // A record of version 0 with a single range, used three times each by film_breath() and
  // gate_weave(). Each caller passes a different impact, from 10 to 60, so a curve read into the
  // wrong place can be told apart.
  std::string time_curve(double impact) { return object("TimeCurve", 0, {{"impact", range(impact, 0, 100)}}); }

  std::string film_breath() {
    return object("FilmBreath", 1,
                  {{"enabled", "true"},
                   {"period", "24"},
                   {"length", "48"},
                   {"exposure", time_curve(10)},
                   {"contrast", time_curve(20)},
                   {"color", time_curve(30)},
                   {"impact", range(50, 0, 100)}});
  }

  // Must be built after film_breath(), as state_members() does, because the curves here rely on
  // the TimeCurve version having been written there.
  std::string gate_weave() {
    return object("GateWeave", 1,
                  {{"enabled", "true"},
                   {"auto_zoom", "true"},
                   {"period", "12"},
                   {"length", "96"},
                   {"scale", "1.02"},
                   {"translate_x", "0.5"},
                   {"translate_y", "-0.5"},
                   {"angle", "0.1"},
                   {"translate_curve_x", time_curve(40)},
                   {"translate_curve_y", time_curve(50)},
                   {"rotate", time_curve(60)},
                   {"impact", range(70, 0, 100)}});
  }

  // FalseColors has its own version, independent of the output's. With both at 2, as in
  // state_v6_damage_v1, scale_enabled and space_active are written but clipping_colors is not.
  // Output version 4 has the keys of 3.
  std::string output() {
    Members f = {{"enabled", "true"}};
    if (v_.false_colors >= 2) f.push_back({"scale_enabled", "true"});
    Members m = {{"false_colors", object("FalseColors", v_.false_colors, f)}, {"opacity", range(100, 0, 100)}};
    if (v_.output >= 2) m.push_back({"space_active", "false"});
    if (v_.output >= 3) m.push_back({"clipping_colors", object("ClippingColors", 1, {{"enabled", "true"}})});
    return object("Output", v_.output, m);
  }

  std::string exports() {
    Members m = {{"options.resolution", "2"},
                 {"enabled.grain", "true"},
                 {"enabled.bloom", "false"},
                 {"enabled.halation", "true"},
                 {"enabled.vignette", "false"},
                 {"enabled.auto_expand", "true"},
                 {"enabled.film_breath", "false"},
                 {"enabled.gate_weave", "true"},
                 {"enabled.camera_profile", "true"}};
    // The oldest row already has export version 2, which gets neither this group nor the overscan
    // key. Version 3 adds these three, version 4 overscan as well.
    if (v_.exports >= 3) {
      m.insert(m.end(),
               {{"enabled.film_damage", "true"}, {"enabled.film_compression", "false"}, {"enabled.developer", "true"}});
    }
    if (v_.exports >= 4) m.push_back({"enabled.overscan", "true"});
    return object("Export", v_.exports, m);
  }

  // Its white point is a Cut without a version, since expand() has already written one earlier in
  // the document.
  std::string film_compression() {
    return object("FilmCompression", 1,
                  {{"enabled", "true"},
                   {"impact", range(60, 0, 100)},
                   {"white_point", cut(0.9)},
                   {"range", range(2, 0, 4)},
                   {"color_density", range(10, -100, 100)}});
  }

  // Patches differ only in their id and the name made from it: "dust" is named "Patch dust". The
  // amounts and balances are the same for each.
  std::string patch(const std::string& id) {
    return object("PatchState", 2,
                  {{"enabled", "true"},
                   {"id", quoted(id)},
                   {"name", quoted("Patch " + id)},
                   {"amount", range(30, 0, 100)},
                   {"opacity", range(80, 0, 100)},
                   {"scale", range(1, 0, 4)},
                   {"size_balance", range(0, -100, 100)},
                   {"negative_balance", range(50, 0, 100)},
                   {"chromaticity", range(0, 0, 100)}});
  }

  std::string film_damage() {
    // Version 1 keeps "period_jitter"; the others leave it out, which reads as false.
    Members m = {{"enabled", "true"},
                 {"opacity", range(90, 0, 100)},
                 {"chromaticity", range(10, 0, 100)},
                 {"total_amount", range(40, 0, 100)},
                 {"period", "6"},
                 {"length", "12"}};
    if (v_.damage == 1) m.push_back({"period_jitter", "true"});
    // The array is put together as text because member values are raw JSON. Versions 1 and 2 list
    // two patches; version 3 writes an empty array, so those documents hold no PatchState at all.
    m.push_back({"damage_types", v_.damage == 3 ? "[]" : "[" + patch("dust") + ", " + patch("hair") + "]"});
    if (v_.damage >= 2) m.push_back({"amount_jitter", "true"});
    if (v_.damage >= 3) m.push_back({"freeze", "false"});
    return object("FilmDamage", v_.damage, m);
  }

  std::string overscan() {
    Members m = {{"enabled", "true"},
                 {"id", quoted("super_16mm")},
                 {"gate_shape_id", quoted("rounded")},
                 {"scale", range(1, 0.5, 2)},
                 {"gate_defocus", range(20, 0, 100)},
                 {"exposure", "0.25"},
                 {"static_gate", "false"},
                 {"perforation_mode", "1"},
                 {"flip", "true"}};
    // Version 1 ends before these four keys; version 2 has them all.
    if (v_.overscan >= 2) {
      m.insert(m.end(), {{"lens_zoom", range(1, 0.5, 2)},
                         {"offset_x", range(0, -1, 1)},
                         {"offset_y", range(0.1, -1, 1)},
                         {"film_orientation", "1"}});
    }
    return object("Overscan", v_.overscan, m);
  }

  // The order of these calls is the order of the records in the text, and it decides which record
  // of a shared type carries the version. Moving print() before film_profile(), for instance,
  // would move the FilmProfile version into the print media whenever that is present.
  Members state_members() {
    Members m = {{"enabled", "true"},
                 {"input", input()},
                 {"film", film_profile("kodak-vision3-250d")},
                 {"expand", expand()},
                 {"print_options", print()},
                 {"grain_options", grain()},
                 {"bloom_options", bloom()},
                 {"halation_options", halation()},
                 {"vignette_options", vignette()},
                 {"film_breath", film_breath()},
                 {"gate_weave", gate_weave()},
                 {"output", output()},
                 {"export_options", exports()}};
    // Versions 3 and 5 have the same members as 2. Version 6 adds the damage and 7 the overscan,
    // so the row's damage and overscan numbers are read only from those versions on.
    if (v_.state >= 2) m.push_back({"film_compression", film_compression()});
    if (v_.state >= 6) m.push_back({"film_damage", film_damage()});
    if (v_.state >= 7) m.push_back({"overscan", overscan()});
    return m;
  }

  const Versions& v_;
  // Names of the record types already written in this document. Plain groups are not entered, and
  // nothing clears the set.
  std::set<std::string> seen_;
};

}  // namespace lumidrex::fuzz::older
