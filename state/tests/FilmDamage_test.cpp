/*
 * Checks how film damage and overscan records pick up their defaults, how they copy, and whether
 * they stay whole when two threads share them. Default construction asks the installed source of
 * record defaults, which some tests swap for a fake through a scope guard whose destructor brings
 * the built-in source back. The source is shared state, so a record must be constructed while the
 * intended guard is alive. The threaded tests reduce a record to a few fields and compare them
 * with the values that were really written.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <tuple>

#include "lumidrex/state/FilmDamage.h"
#include "lumidrex/state/Overscan.h"
#include "lumidrex/state/RecordDefaults.h"

namespace lumidrex::states {
namespace {

// Answers from data fixed at construction. The gate is given only for the key default_gate_id();
// another key, or a fake built without a gate, looks like a missing entry.
class FakeRepositories final : public RecordDefaultsSource {
 public:
  explicit FakeRepositories(std::vector<PatchState> types, std::optional<std::string> gate = std::nullopt)
      : types_(std::move(types)), gate_(std::move(gate)) {}
  std::optional<std::string> find_gate_id(std::uint64_t key) const override {
    return key == default_gate_id() ? gate_ : std::nullopt;
  }
  std::vector<PatchState> damage_type_records() const override { return types_; }

 private:
  std::vector<PatchState> types_;
  std::optional<std::string> gate_;
};

// Installs a source for one test and puts the built-in one back.
class InstalledSource {
 public:
  explicit InstalledSource(std::shared_ptr<const RecordDefaultsSource> source) {
    set_record_defaults_source(std::move(source));
  }
  // Null selects the built-in source, whatever was installed before. Guards therefore do not nest:
  // the end of an inner one would also end the effect of the outer one.
  ~InstalledSource() { set_record_defaults_source(nullptr); }
};

PatchState patch(const char* name, const char* id, float amount) {
  PatchState p;
  p.name = name;
  p.id = id;
  p.amount.value = amount;
  // Differs from the default of 3840, so a test can tell whether this parameter was taken over or
  // kept.
  p.type_params.reference_size = 1920;
  return p;
}

void expect_same(const PatchState& a, const PatchState& b) {
  EXPECT_EQ(a.enabled, b.enabled);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.id, b.id);
  EXPECT_FLOAT_EQ(a.type_params.amount_factor, b.type_params.amount_factor);
  EXPECT_EQ(a.type_params.reference_size, b.type_params.reference_size);
  EXPECT_EQ(a.type_params.random_warp, b.type_params.random_warp);
  EXPECT_EQ(a.type_params.random_rotation, b.type_params.random_rotation);
  // Compares the bounds and output bounds too, because two ranges with equal values can still
  // remap to different results.
  for (auto [x, y] : {std::pair{a.amount, b.amount}, {a.negative_balance, b.negative_balance},
                      {a.size_balance, b.size_balance}, {a.opacity, b.opacity}, {a.scale, b.scale},
                      {a.chromaticity, b.chromaticity}}) {
    EXPECT_FLOAT_EQ(x.value, y.value);
    EXPECT_FLOAT_EQ(x.min, y.min);
    EXPECT_FLOAT_EQ(x.max, y.max);
    EXPECT_FLOAT_EQ(x.out_min, y.out_min);
    EXPECT_FLOAT_EQ(x.out_max, y.out_max);
  }
}

TEST(PatchState, DefaultConstruction) {
  const PatchState p;
  EXPECT_TRUE(p.enabled);
  EXPECT_TRUE(p.name.empty());
  EXPECT_TRUE(p.id.empty());
  EXPECT_FLOAT_EQ(p.type_params.amount_factor, 1.f);
  EXPECT_EQ(p.type_params.reference_size, 3840u);
  EXPECT_TRUE(p.type_params.random_scale_y && p.type_params.random_scale_x && p.type_params.random_warp &&
              p.type_params.random_rotation);
  EXPECT_FLOAT_EQ(p.amount.value, 4);
  EXPECT_FLOAT_EQ(p.amount.out_max, 128);
  EXPECT_FLOAT_EQ(p.scale.out_max, 2);
}

TEST(FilmDamage, BuiltinTypesAreDustHairsScratches) {
  const FilmDamage damage;
  ASSERT_EQ(damage.damage_types.size(), 3u);
  PatchState dust;
  dust.name = "Dust";
  dust.id = "dust";
  // Dust is a default PatchState with only name and id filled in, so its other compared fields
  // must equal the plain defaults.
  expect_same(damage.damage_types[0], dust);
  EXPECT_EQ(damage.damage_types[1].id, "hairs");
  EXPECT_EQ(damage.damage_types[1].name, "Hairs");
  const PatchState& scratches = damage.damage_types[2];
  EXPECT_EQ(scratches.id, "scratches");
  EXPECT_EQ(scratches.name, "Scratches");
  // Testing the remapped result covers the value and its bounds together; a change to either that
  // shifts the result fails here.
  EXPECT_FLOAT_EQ(remap_parameter(scratches.amount), 2.f);
  EXPECT_FLOAT_EQ(remap_parameter(scratches.scale), 0.2f);
  EXPECT_FLOAT_EQ(remap_parameter(scratches.size_balance), 0.25f);
  EXPECT_FALSE(scratches.type_params.random_warp);
  EXPECT_FALSE(scratches.type_params.random_rotation);
  EXPECT_TRUE(scratches.type_params.random_scale_x);
}

TEST(FilmDamage, DefaultListComesFromTheRepository) {
  const std::vector<PatchState> three = {patch("A", "a", 1), patch("B", "b", 2), patch("C", "c", 3)};
  {
    InstalledSource installed(std::make_shared<FakeRepositories>(three));
    // Must come after the guard, since the list is filled from the source during construction.
    const FilmDamage damage;
    ASSERT_EQ(damage.damage_types.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) expect_same(damage.damage_types[i], three[i]);
  }
  {
    InstalledSource installed(std::make_shared<FakeRepositories>(std::vector<PatchState>{}));
    // An empty answer is a valid one and gives an empty list, without falling back to the three
    // built-in types.
    EXPECT_TRUE(FilmDamage().damage_types.empty());
  }
  EXPECT_EQ(FilmDamage().damage_types.size(), 3u);  // built-in source is back
}

TEST(FilmDamage, CopyAndAssignment) {
  FilmDamage three;
  FilmDamage two;
  // Leaves two types against the three in the target, so the assignment below has to shrink the
  // list as well as overwrite it.
  two.damage_types.pop_back();
  two.enabled = true;
  two.include = false;
  two.period = 7;
  two.freeze = true;
  two.total_amount.value = 20;
  two.damage_types[0].type_params.reference_size = 99;

  three = two;
  ASSERT_EQ(three.damage_types.size(), 2u);
  EXPECT_TRUE(three.enabled);
  EXPECT_FALSE(three.include);
  EXPECT_EQ(three.period, 7);
  EXPECT_TRUE(three.freeze);
  EXPECT_FLOAT_EQ(three.total_amount.value, 20);
  EXPECT_EQ(three.damage_types[0].type_params.reference_size, 99u);

  const FilmDamage copy(two);
  EXPECT_EQ(copy.damage_types.size(), 2u);
  EXPECT_EQ(copy.period, 7);

  // Copy construction asks no repository.
  InstalledSource installed(std::make_shared<FakeRepositories>(std::vector<PatchState>(5)));
  // The installed source would supply five types, so a size of 2 shows that the list came from the
  // copied record.
  const FilmDamage copy_again(two);
  EXPECT_EQ(copy_again.damage_types.size(), 2u);

  auto& self = three;
  // Self-assignment must neither empty the list before reading it nor wait for a lock that the
  // same call already holds.
  three = self;
  EXPECT_EQ(three.damage_types.size(), 2u);
  EXPECT_EQ(three.period, 7);
}

TEST(FilmDamage, SetDamageTypeReplacesByIdOrAppends) {
  FilmDamage damage;
  PatchState dust = patch("Dust", "dust", 17);
  dust.enabled = false;
  dust.type_params.amount_factor = 0.25f;
  dust.type_params.random_warp = false;
  // The id matches the first built-in entry, so that entry is updated in place and the size stays
  // 3. The switch, the amount and the amount factor come from the argument, while reference_size
  // stays 3840 instead of becoming 1920.
  damage.set_damage_type(dust);
  auto list = damage.damage_types_locked();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_FALSE(list[0].enabled);
  EXPECT_FLOAT_EQ(list[0].amount.value, 17);
  EXPECT_FLOAT_EQ(list[0].type_params.amount_factor, 0.25f);  // the animation's factor is taken
  EXPECT_EQ(list[0].type_params.reference_size, 3840u);       // repository parameters stay
  EXPECT_TRUE(list[0].type_params.random_warp);

  // No entry has this id, so the record goes to the end: three built-in types plus one puts it at
  // index 3.
  damage.set_damage_type(patch("Sparks", "sparks", 1));
  list = damage.damage_types_locked();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[3].id, "sparks");
}

// Two threads assign two records to each other both ways at once; a lock order that
// depends on the side would deadlock here, and a copy that does not hold the other side's
// lock would mix fields of the two values. Each thread alone writes its own record, so it
// may read that record between its copies.
template <class Record, class Mutate, class Signature>
void assign_both_ways(Mutate mutate, Signature signature) {
  Record a;
  Record b;
  mutate(b);
  const auto first = signature(a), second = signature(b);
  // Equal signatures would make a mixed copy impossible to notice. The assertion returns from this
  // function, so it has to stand before the threads start: leaving with a joinable std::thread
  // would terminate the process.
  ASSERT_NE(first, second);
  const auto whole = [&](const Record& r) {
    const auto s = signature(r);
    return s == first || s == second;
  };
  std::atomic<bool> go{false};
  std::atomic<int> mixed{0};
  constexpr int rounds = 20000;
  std::thread left([&] {
    // Both threads spin here until go is set, so that the cost of starting them does not let one
    // finish before the other begins.
    while (!go) {}
    for (int i = 0; i < rounds; ++i) {
      a = b;
      if (!whole(a)) ++mixed;
    }
  });
  std::thread right([&] {
    while (!go) {}
    for (int i = 0; i < rounds; ++i) {
      b = a;
      if (!whole(b)) ++mixed;
    }
  });
  go = true;
  left.join();
  right.join();
  EXPECT_EQ(mixed.load(), 0);
  // Which of the two values wins depends on timing, so either one is accepted, but not a blend.
  EXPECT_TRUE(whole(a));
  EXPECT_TRUE(whole(b));
}

TEST(RecordLocks, AssigningBothWaysOnTwoThreadsNeitherDeadlocksNorMixes) {
  // The signature covers the fields changed by the mutation, so a list size from one record beside
  // a period from the other matches neither starting value.
  assign_both_ways<FilmDamage>(
      [](FilmDamage& d) {
        d.damage_types.pop_back();
        d.period = 5;
        d.opacity.value = 12;
      },
      [](const FilmDamage& d) { return std::make_tuple(d.period, d.damage_types.size(), d.opacity.value); });
  assign_both_ways<Overscan>(
      [](Overscan& o) {
        o.id = "film_gates_super_8mm_133";
        o.scale.value = 40;
        // Negating the flag makes the two records differ whatever the default is.
        o.flip = !o.flip;
      },
      [](const Overscan& o) { return std::make_tuple(o.id, o.scale.value, o.flip); });
}

TEST(RecordLocks, ReadersNeverSeeAHalfCopiedList) {
  FilmDamage shared;
  FilmDamage one;
  one.damage_types.resize(1);
  one.damage_types[0].id = "one";
  FilmDamage five;
  five.damage_types.assign(5, PatchState{});
  for (auto& p : five.damage_types) p.id = "five";
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread writer([&] {
    // Even rounds write the five-entry list and odd rounds the single entry, so the size changes
    // with each assignment after the first.
    for (int i = 0; i < 20000; ++i) shared = (i % 2) ? one : five;
    stop = true;
  });
  std::thread reader([&] {
    while (!stop) {
      // The copy is the only access to the shared record here; the checks then run on a private
      // object that the writer cannot touch.
      const FilmDamage copy(shared);
      const auto& list = copy.damage_types;
      // Checking the last of the five ids shows that the copy reached the end of the list. Size 3
      // is the built-in list, seen when the reader gets in before the first write.
      const bool whole = (list.size() == 1 && list[0].id == "one") ||
                         (list.size() == 5 && list[4].id == "five") || list.size() == 3;
      if (!whole) ++bad;
    }
  });
  writer.join();
  reader.join();
  EXPECT_EQ(bad.load(), 0);
}

TEST(Overscan, DefaultGateComesFromTheRepository) {
  // The lookup key is the hash of the default gate's name, which is also the id used when the
  // source has no entry.
  EXPECT_EQ(default_gate_id(), fnv1a64("film_gates_academy_super_35mm_137"));
  EXPECT_EQ(Overscan().id, "film_gates_academy_super_35mm_137");
  {
    InstalledSource installed(std::make_shared<FakeRepositories>(std::vector<PatchState>{}, "gate_from_repo"));
    EXPECT_EQ(Overscan().id, "gate_from_repo");
  }
  {
    // No entry under the default key: the plain default stays.
    InstalledSource installed(std::make_shared<FakeRepositories>(std::vector<PatchState>{}));
    EXPECT_EQ(Overscan().id, "film_gates_academy_super_35mm_137");
  }
}

}  // namespace
}  // namespace lumidrex::states
