#pragma once
// Tool presets: one named record, and the preset list of one tool with its id index.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lumidrex/core/Hash.h"

namespace lumidrex::states {

inline constexpr char BloomProfileName[] = "bloom";
inline constexpr char BloomProfileGroup[] = "film";
inline constexpr char FilmBreathProfileName[] = "film_breath";
inline constexpr char FilmBreathProfileGroup[] = "film";
inline constexpr char FilmDamageProfileName[] = "damage";
inline constexpr char FilmDamageProfileGroup[] = "dirt";
inline constexpr char GateWeaveProfileName[] = "gate_weave";
inline constexpr char GateWeaveProfileGroup[] = "film";
inline constexpr char GrainProfileName[] = "grain";
inline constexpr char GrainProfileGroup[] = "film";
inline constexpr char HalationProfileName[] = "halation";
inline constexpr char HalationProfileGroup[] = "film";

namespace detail {

template <class T>
struct ProfileItem {
  using record_type = T;
  std::string name;
  std::string id;
  T profile;
};

template <class Item, const char* Name, const char* Group>
struct ProfileList {
  using item_type = Item;
  static constexpr const char* name_constant = Name;
  static constexpr const char* group_constant = Group;

  std::int32_t revision = 1;
  std::string name = Name;
  std::string group_name = Group;
  std::string default_id;
  std::vector<Item> profiles;
  std::map<std::uint64_t, std::size_t> index;  // FNV-1a of an id -> position; not written

  // Indexes every item in list order, so of two equal ids the later one wins.
  void rebuild_index() {
    index.clear();
    for (std::size_t i = 0; i < profiles.size(); ++i) index[fnv1a64(profiles[i].id)] = i;
  }
  // The indexed item with this id, or nullptr.
  const Item* find(std::string_view id) const {
    const auto it = index.find(fnv1a64(id));
    return it == index.end() || it->second >= profiles.size() ? nullptr : &profiles[it->second];
  }
};

}  // namespace detail
}  // namespace lumidrex::states

namespace lumidrex::states {

struct Bloom;
struct FilmBreath;
struct FilmDamage;
struct GateWeave;
struct Grain;
struct Halation;

// The preset lists of the six tools.
using BloomProfileList = detail::ProfileList<detail::ProfileItem<Bloom>, BloomProfileName, BloomProfileGroup>;
using FilmBreathProfileList =
    detail::ProfileList<detail::ProfileItem<FilmBreath>, FilmBreathProfileName, FilmBreathProfileGroup>;
using FilmDamageProfileList =
    detail::ProfileList<detail::ProfileItem<FilmDamage>, FilmDamageProfileName, FilmDamageProfileGroup>;
using GateWeaveProfileList =
    detail::ProfileList<detail::ProfileItem<GateWeave>, GateWeaveProfileName, GateWeaveProfileGroup>;
using GrainProfileList = detail::ProfileList<detail::ProfileItem<Grain>, GrainProfileName, GrainProfileGroup>;
using HalationProfileList =
    detail::ProfileList<detail::ProfileItem<Halation>, HalationProfileName, HalationProfileGroup>;

}  // namespace lumidrex::states
