/*
 * Checks how a PresetSelector turns a repository into menu options, a default and a render step,
 * with bloom presets as the example. The repositories are built in memory, so no files are
 * involved. Each preset gets its own impact value, which shows whose record reached the State. The
 * lines caught by the sink show that a lasting failure is reported once and not on every frame.
 */
#include "lumidrex/ofx/presets/PresetSelector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PresetFiles.h"

namespace lumidrex::ofx {
namespace {

using List = states::BloomProfileList;
using Selector = PresetSelector<List>;
using test::LogLines;
using test::make_list;

// The first pattern takes the text of the repository's error, the second the id that was not
// found.
const Selector::Messages messages{"Bloom::selector: No profile repo found: %s",
                                  "Bloom::update_state: No profile found with id: %s"};

// The list is taken by value because its index has to be built before a lookup can work. It is
// stored under the default kind, the one the selector asks for.
PresetRepository<List> repository_of(List list) {
  list.rebuild_index();
  PresetRepository<List> repository;
  repository.lists.emplace(default_preset_kind, std::move(list));
  return repository;
}

// Presets a..e with impact 10, 20, ...; e has no name, one has the id "custom".
List mixed_list(std::string default_id) {
  auto list = make_list<List>({{"a", "A"}, {"", "No id"}, {"b", ""}, {"c", "C"}, {"custom", "Mine"}, {"d", "D"}},
                              std::move(default_id));
  // Values follow the position, counting presets that are not offered: a is 10, the one without an
  // id 20, b 30, c 40, custom 50 and d 60.
  for (std::size_t i = 0; i < list.profiles.size(); ++i) list.profiles[i].profile.impact.value = 10.f * (i + 1);
  return list;
}

TEST(PresetSelector, CustomThenPresetsWithIdAndName) {
  const auto repository = repository_of(mixed_list(""));
  LogLines log;
  const Selector selector(repository, messages, log.sink());
  EXPECT_TRUE(selector.has_list());
  // Three of the six presets drop out: one has no id, b has no name, and the id "custom" already
  // stands for the page's own parameters, so "Mine" does not appear.
  const std::vector<SelectorOption> expected{{"custom", "Custom"}, {"a", "A"}, {"c", "C"}, {"d", "D"}};
  EXPECT_EQ(selector.options(), expected);
  EXPECT_TRUE(log.lines.empty());
}

TEST(PresetSelector, DefaultId) {
  struct Case {
    std::string default_id;
    std::string expected;
  };
  // A default that is not among the offered presets falls back to the first one offered, here a.
  for (const auto& c : std::vector<Case>{{"c", "c"},
                                         {"", "a"},
                                         {"no-such-preset", "a"},  // names no preset: the first one
                                         {"b", "a"},               // b has no name and is not offered
                                         {"custom", "a"}}) {
    const auto repository = repository_of(mixed_list(c.default_id));
    const Selector selector(repository, messages);
    EXPECT_EQ(selector.default_id(), c.expected) << c.default_id;
    ASSERT_NE(selector.default_item(), nullptr) << c.default_id;
    EXPECT_EQ(selector.default_item()->id, c.expected);
    EXPECT_EQ(selector.initial_value(""), c.expected);
    // The default only fills an empty value; a stored id wins over it.
    EXPECT_EQ(selector.initial_value("d"), "d");  // a stored choice stays
  }
  // One preset lacks a name and the other an id, so nothing is offered and even a default_id that
  // names x ends at custom, with no item behind it.
  const auto unnamed = repository_of(make_list<List>({{"x", ""}, {"", "Y"}}, "x"));
  const Selector selector(unnamed, messages);
  EXPECT_EQ(selector.default_id(), "custom");
  EXPECT_EQ(selector.default_item(), nullptr);
}

TEST(PresetSelector, MissingListKeepsCustomAndIsLoggedOnce) {
  PresetRepository<List> repository;  // no list of the pages' kind
  // A list exists, but under kind 0, which the selector must not take in place of its own kind.
  repository.lists.emplace(0, make_list<List>({{"a", "A"}}));
  LogLines log;
  Selector selector(repository, messages, log.sink());
  EXPECT_FALSE(selector.has_list());
  EXPECT_EQ(selector.options(), (std::vector<SelectorOption>{{"custom", "Custom"}}));
  EXPECT_EQ(selector.default_id(), "custom");
  EXPECT_EQ(selector.default_item(), nullptr);
  State state;
  state.bloom_options.impact.value = 7;
  // Fifteen calls of apply over five frames, of which "a" and the empty value name no available
  // preset. Without a list each of them counts as custom, so the State keeps its 7 and the log
  // ends with a single line.
  for (int frame = 0; frame < 5; ++frame) {
    for (const char* value : {"custom", "a", ""}) {
      EXPECT_TRUE(selector.is_custom(value));
      EXPECT_EQ(selector.choose(value), nullptr);
      EXPECT_EQ(selector.apply(state, value), PresetUse::custom);
    }
  }
  EXPECT_FLOAT_EQ(state.bloom_options.impact.value, 7);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].first, PresetLogLevel::error);
  EXPECT_EQ(log.lines[0].second,
            "Bloom::selector: No profile repo found: Lumidrex error: Could not find profile repository: film");
}

TEST(PresetSelector, DuplicateIdIsOfferedOnceAndResolvesToTheLast) {
  // The two presets with the id a differ in name and impact, so label and record can each be
  // traced to the first or the last.
  auto list = make_list<List>({{"a", "First"}, {"b", "B"}, {"a", "Last"}});
  list.profiles[0].profile.impact.value = 11;
  list.profiles[2].profile.impact.value = 33;
  const auto repository = repository_of(list);
  Selector selector(repository, messages);
  // The option keeps the place of the first a, ahead of b, but shows the name of the last.
  EXPECT_EQ(selector.options(), (std::vector<SelectorOption>{{"custom", "Custom"}, {"a", "Last"}, {"b", "B"}}));
  ASSERT_NE(selector.choose("a"), nullptr);
  EXPECT_FLOAT_EQ(selector.choose("a")->profile.impact.value, 33);
  State state;
  EXPECT_EQ(selector.apply(state, "a"), PresetUse::preset);
  EXPECT_FLOAT_EQ(state.bloom_options.impact.value, 33);
  // With no default_id the first option is the default, and it resolves to the last record as
  // well.
  EXPECT_EQ(selector.default_item(), selector.choose("a"));
}

TEST(PresetSelector, ChoosingAndRendering) {
  const auto repository = repository_of(mixed_list("c"));
  LogLines log;
  Selector selector(repository, messages, log.sink());
  // Custom: the page's parameters; nothing to set and nothing copied.
  EXPECT_TRUE(selector.is_custom("custom"));
  // Null tells the page that there are no values to set; for the id "custom" it is not an error.
  EXPECT_EQ(selector.choose("custom"), nullptr);
  State state;
  state.bloom_options.impact.value = 5;
  EXPECT_EQ(selector.apply(state, "custom"), PresetUse::custom);
  EXPECT_FLOAT_EQ(state.bloom_options.impact.value, 5);

  // A preset: its values for the parameters, its record for the render.
  EXPECT_FALSE(selector.is_custom("c"));
  ASSERT_NE(selector.choose("c"), nullptr);
  EXPECT_FLOAT_EQ(selector.choose("c")->profile.impact.value, 40);
  // Set before the preset is applied, to show that the copy of the record leaves this flag as the
  // State has it.
  state.bloom_options.include = false;
  EXPECT_EQ(selector.apply(state, "c"), PresetUse::preset);
  EXPECT_FLOAT_EQ(state.bloom_options.impact.value, 40);
  EXPECT_FALSE(state.bloom_options.include);
  // A preset without a name is not offered but still found by its id.
  EXPECT_EQ(selector.apply(state, "b"), PresetUse::preset);
  // b is the third entry of mixed_list, hence 30.
  EXPECT_FLOAT_EQ(state.bloom_options.impact.value, 30);
  EXPECT_TRUE(log.lines.empty());

  // An id the list does not hold: the record stays, one line per change of id, not per frame.
  for (int frame = 0; frame < 4; ++frame) EXPECT_EQ(selector.apply(state, "gone"), PresetUse::failed);
  // Still the 30 that b left: a failed lookup changes nothing in the record.
  EXPECT_FLOAT_EQ(state.bloom_options.impact.value, 30);
  EXPECT_EQ(selector.choose("gone"), nullptr);
  // Four failed frames and a choose of the same id add up to one line.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].second, "Bloom::update_state: No profile found with id: gone");
  // A preset that is found in between makes the selector forget the failed id, so the next "gone"
  // is reported again and the count rises to two.
  EXPECT_EQ(selector.apply(state, "a"), PresetUse::preset);
  EXPECT_EQ(selector.apply(state, "gone"), PresetUse::failed);
  EXPECT_EQ(log.lines.size(), 2u);
}

}  // namespace
}  // namespace lumidrex::ofx
