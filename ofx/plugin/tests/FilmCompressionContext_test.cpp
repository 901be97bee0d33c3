// The film compression page: its declarations and what it writes into the State.
#include "ProfilePageFixture.h"

namespace lumidrex::ofx::test {
namespace {

// The empty subclass gives these tests a suite name of their own; the set-up is the shared
// fixture's.
class FilmCompressionPage : public PageFixture {};

TEST_F(FilmCompressionPage, DeclaresItsSlidersAndEnabled) {
  const json context = described();
  expect_page(context, "filmCompressionGroup", "Film Compression",
              {"Film Compression", "Film Compression", "Processing Film Compression"});
  // Widening 0.1f to double gives this number, which parts from the double 0.1 in the ninth
  // decimal place.
  const double increment = 0.10000000149011612;  // the float 0.1
  expect_params(context, "filmCompressionGroup",
                {slider("compressionLevel", "Impact", "Impact", 60, 0, 100, increment),
                 slider("compressionWhitePoint", "White Point", "White Point", 100, 50, 120, increment),
                 slider("compressionToneRange", "Tonal Range", "Tonal Range", 30, 0, 100, increment),
                 slider("compressionPreserveSaturation", "Color Density", "Color Density", 50, 0, 100, increment),
                 boolean("filmCompressionGroupEnabled", {"Enabled", "Enabled", "Enabled"}, false)});
}

TEST_F(FilmCompressionPage, WritesItsValuesAtTheFrameTime) {
  EXPECT_EQ(exported_state(make())["film_compression"]["enabled"], false);

  // Keys win over the static value: the page reads at the frame's time (0 for a new instance).
  StoredValues stored;
  stored["filmCompressionGroupEnabled"].value = flag(true);
  // The static 5 differs from both keys, so reading it instead of the keys would show in the
  // result.
  stored["compressionLevel"].value = number(5);
  stored["compressionLevel"].keys = {{0.0, number(25)}, {10.0, number(75)}};
  stored["compressionWhitePoint"].value = number(110.5);
  stored["compressionToneRange"].value = number(12.25);
  stored["compressionPreserveSaturation"].value = number(80);
  // At time 0 the first key applies and gives 25; a read halfway between the keys would give 50.
  const json c = exported_state(make(stored))["film_compression"];
  EXPECT_EQ(c["enabled"], true);
  // Comparing the whole object checks the slider's range along with its value, so a change to the
  // declared limits has to reach the State too.
  EXPECT_EQ(c["impact"], json({{"value", 25.0}, {"min", 0.0}, {"max", 100.0}}));
  EXPECT_EQ(c["white_point"], json({{"value", 110.5}, {"min", 50.0}, {"max", 120.0}}));
  EXPECT_EQ(c["range"]["value"], 12.25);
  EXPECT_EQ(c["color_density"]["value"], 80.0);
}

TEST_F(FilmCompressionPage, DisableAllToolsSwitchesItOffAndKeepsTheSliders) {
  StoredValues stored;
  stored["filmCompressionGroupEnabled"].value = flag(true);
  // 40 is neither the default 60 nor 0, so the last check tells a kept slider from a reset one.
  stored["compressionLevel"].value = number(40);
  auto& instance = make(stored);
  // The button has no value to edit, so the test sends just the change notice, with the user as
  // its reason.
  ASSERT_EQ(instance.changed("allDisableButton", ChangeReason::user_edited), kOfxStatOK);
  EXPECT_EQ(instance.value("filmCompressionGroupEnabled"), flag(false));
  const json c = exported_state(instance)["film_compression"];
  EXPECT_EQ(c["enabled"], false);
  EXPECT_EQ(c["impact"]["value"], 40.0);
}

}  // namespace
}  // namespace lumidrex::ofx::test
