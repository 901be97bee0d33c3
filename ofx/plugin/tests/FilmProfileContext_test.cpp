// The film profile page with its developer page: declarations, the film list from the user's
// film database, and what the page writes into the State.
#include "lumidrex/testing/ProfileFixtures.h"
#include "ProfilePageFixture.h"

namespace lumidrex::ofx::test {
namespace {

// Each case builds its page through the fixture: add_film fills the film database, make creates an
// instance, with StoredValues standing for a saved project, and changed reports a button press to
// it. The film list is read back with param_of, and the resulting State with exported_state or a
// real render. Order matters in these tests: films are added before the make or the button press
// that is expected to show them, because those are the two points at which the list is filled.
class FilmProfilePage : public PageFixture {};

TEST_F(FilmProfilePage, DeclaresTheFilmAndDeveloperPages) {
  const json context = described();
  expect_page(context, "profilesGroup", "Lumidrex Film Profiles", {"Film", "Film", "Film"});
  expect_params(context, "profilesGroup",
                {string_choice("profileList", "Profile", "Choose Film Profile"),
                 button("filmDownloadButton", "Download Profiles", "", true),
                 slider("indexISO", "Push/Pull (Ev)", "Apply Film Pull/Push Correction", 0, -2, 2, 0.01),
                 boolean("profileEnabled", {"Enabled", "Enabled", "Enabled"}, true)});
  expect_page(context, "developerGroup", "Film Developer Preparation",
              {"Film Developer", "Developer", "Film Developer Preparation"});
  // Color Separation is the odd one out: it runs from 0 to 100 and rests at its upper end, while
  // the other three sliders are symmetric around their default of 0. The same limits come back in
  // the exported State, where contrast carries min -100 and max 100.
  expect_params(context, "developerGroup",
                {slider("developerContrastGain", "Contrast Boost", "Contrast Boost", 0, -100, 100, 0.1),
                 slider("developerContrastBase", "Gamma Correction", "Gamma Correction", 0, -50, 50, 0.1),
                 slider("developerContrastColor", "Color Separation", "Color Separation", 100, 0, 100, 0.1),
                 slider("developerColorBoost", "Color Boost", "Color Boost", 0, -100, 100, 0.1),
                 boolean("developerEnabled", {"Enabled", "Enabled", "Enabled"}, false)});
}

TEST_F(FilmProfilePage, PagesComeInDescribeOrderBeforeTheCommonPage) {
  const Texts ours = {"profilesGroup", "developerGroup", "filmCompressionGroup", "blurGroup",
                      "printCorrectionGroup", "colorHeadGroup", "exportGroup"};
  const json pages = described()["pages"];
  Texts order;
  // Pages that are not named in ours are skipped, so other tools may add pages in between without
  // failing the test. A missing, repeated or swapped page of ours still changes order and fails
  // the comparison.
  for (const auto& page : pages)
    if (std::find(ours.begin(), ours.end(), page["name"]) != ours.end()) order.push_back(page["name"]);
  EXPECT_EQ(order, ours);
  EXPECT_EQ(pages.back()["name"], "propertiesGroup");
}

TEST_F(FilmProfilePage, AnEmptyDatabaseOffersOnePlaceholderUntilProfilesArrive) {
  auto& instance = make();
  // Each reload of the still empty database leaves exactly one placeholder.
  for (int press = 0; press < 3; ++press) {
    // The list is read before the press at the end of the loop body. The first pass therefore sees
    // the list as make left it, and the second and third see it after one and two reloads.
    const json list = param_of(instance, "profileList");
    EXPECT_EQ(list["enums"], json({"update_profiles"})) << press;
    EXPECT_EQ(list["options"], json({"Update Profiles"}));
    EXPECT_EQ(list["default"], "update_profiles");
    EXPECT_EQ(list["hint"], "Check updates to download profiles");
    EXPECT_EQ(list["enabled"], false);
    // The download button is visible only in this state: once real films are listed, the end of
    // the test expects it to be secret again.
    EXPECT_EQ(param_of(instance, "filmDownloadButton")["secret"], false);
    ASSERT_EQ(instance.changed("updateButton", ChangeReason::user_edited), kOfxStatOK);
  }

  // The films are added in the reverse of the expected order, so the list must be sorted and not
  // just follow insertion. Ids and names sort alike here, so the test does not tell which of the
  // two is the key.
  add_film("kodak-vision3-250d", "Kodak Vision3 250D");
  add_film("fuji-eterna-500", "Fuji Eterna 500");
  ASSERT_EQ(instance.changed("filmDownloadButton", ChangeReason::user_edited), kOfxStatOK);
  const json list = param_of(instance, "profileList");
  EXPECT_EQ(list["enums"], json({"fuji-eterna-500", "kodak-vision3-250d"}));
  EXPECT_EQ(list["options"], json({"Fuji Eterna 500", "Kodak Vision3 250D"}));
  // The default is a fixed film and not the first entry, which would be Eterna after sorting.
  EXPECT_EQ(list["default"], "kodak-vision3-250d");
  // The placeholder was the value until now. It names no film, so the reload replaces it with the
  // default film, unlike a saved film id, which a reload leaves alone.
  EXPECT_EQ(list["value"], "kodak-vision3-250d");
  EXPECT_EQ(list["hint"], "Choose Film Profile");
  EXPECT_EQ(list["enabled"], true);
  EXPECT_EQ(param_of(instance, "filmDownloadButton")["secret"], true);
}

TEST_F(FilmProfilePage, ANewInstanceStartsWithTheDefaultFilmWhenStored) {
  add_film("agfa-vista-200", "Agfa Vista 200");
  {
    // One stored film is enough to replace the placeholder entry, even when it is not the default
    // film.
    auto& instance = make();
    const json list = param_of(instance, "profileList");
    EXPECT_EQ(list["enums"], json({"agfa-vista-200"}));
    EXPECT_EQ(list["default"], "");
    EXPECT_EQ(list["value"], "");
  }
  add_film("kodak-vision3-250d", "Kodak Vision3 250D");
  auto& instance = make();
  const json list = param_of(instance, "profileList");
  EXPECT_EQ(list["default"], "kodak-vision3-250d");
  EXPECT_EQ(list["value"], "kodak-vision3-250d");
  // The State carries more than the chosen id: the relative path is built from the id, and
  // is_exist tells that the profile was found.
  const json profile = exported_state(instance)["film"]["profile"];
  EXPECT_EQ(profile["id"], "kodak-vision3-250d");
  EXPECT_EQ(profile["local_path"], "LUTs/film/kodak-vision3-250d.mlut");
  EXPECT_EQ(profile["is_exist"], true);
}

// Profiles are loaded once per process; after StockSync has run, the next frame loads the film
// profile again from its (updated) file. Before it, the changed file is not read.
TEST_F(FilmProfilePage, AfterStockSyncTheNextFrameLoadsTheUpdatedProfile) {
  using lumidrex::test::fixtures::LutVariant;
  using lumidrex::test::fixtures::film_profile_packet;
  const std::string id = "kodak-vision3-250d";
  add_film(id, "Kodak Vision3 250D");
  // The temporary stream is closed at the end of the statement, so the whole packet is on disk
  // before the first render reads it. The same holds for the second write below.
  std::ofstream(film_file(id), std::ios::trunc) << film_profile_packet(id, {LutVariant::identity, LutVariant::identity,
                                                                         LutVariant::identity});
  StoredValues stored;
  // Grain is on by default and would make two renders of the same frame differ, so the exact pixel
  // comparison below could not hold.
  stored["grainEnabled"].value = flag(false);  // the grain moves from frame to frame
  auto& instance = make(stored);
  HostImage frame(24, 16);
  // Every fourth value, the alpha, is 1 and the others cycle through 0, 1/7 up to 6/7 by index:
  // index 8 gets 1/7, index 11 gets 1. A spread of levels gives the identity and inverted LUTs
  // something to differ on.
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = i % 4 == 3 ? 1.0f : (i % 7) / 7.0f;
  instance.set_input(frame);
  // The status is checked with EXPECT because ASSERT returns without a value, which does not
  // compile in a lambda that returns the pixels.
  const auto render = [&] {
    RenderRequest request;
    const auto result = instance.render(request);
    EXPECT_EQ(result.status, kOfxStatOK);
    return result.output.pixels;
  };
  // This first render loads the profile and is the reference for both later comparisons.
  const auto identity = render();

  std::ofstream(film_file(id), std::ios::trunc) << film_profile_packet(id, {LutVariant::inverted, LutVariant::inverted,
                                                                         LutVariant::inverted});
  EXPECT_EQ(render(), identity) << "the loaded profile is kept";
  {
    // The block limits the variable to the button press, so it is gone again before the last
    // render.
    ScopedEnv stub("STUB_RECORD", (page_container().root / "stocksync").string());
    ASSERT_EQ(instance.changed("filmDownloadButton", ChangeReason::user_edited), kOfxStatOK);
  }
  // Checked before the last render, so that a failed sync shows up as its own error and not just
  // as unchanged pixels.
  EXPECT_EQ(messages(kOfxMessageError), Texts{});
  EXPECT_NE(render(), identity) << "the updated profile is loaded";
}

TEST_F(FilmProfilePage, ASavedChoiceStaysAlsoWhenItsProfileVanished) {
  add_film("kodak-vision3-250d", "Kodak Vision3 250D");
  add_film("fuji-eterna-500", "Fuji Eterna 500");
  // The first id is in the database and the second is not; both must survive the creation of the
  // instance, a reload of the list and the export.
  for (const char* saved : {"fuji-eterna-500", "gone-stock"}) {
    StoredValues stored;
    stored["profileList"].value = text(saved);
    auto& instance = make(stored);
    EXPECT_EQ(param_of(instance, "profileList")["value"], saved);
    ASSERT_EQ(instance.changed("updateButton", ChangeReason::user_edited), kOfxStatOK);
    EXPECT_EQ(param_of(instance, "profileList")["value"], saved);
    EXPECT_EQ(exported_state(instance)["film"]["profile"]["id"], saved);
  }
}

TEST_F(FilmProfilePage, WritesFilmAndDeveloperValues) {
  // Both flags are stored as the opposite of their defaults and no number equals its default, so a
  // value that never reached the State would be noticed. The numbers are exact in binary, which
  // lets them be compared with EXPECT_EQ.
  StoredValues stored;
  stored["indexISO"].value = number(1.25);
  stored["profileEnabled"].value = flag(false);
  stored["developerContrastGain"].value = number(-40);
  stored["developerContrastBase"].value = number(12.5);
  stored["developerContrastColor"].value = number(66);
  stored["developerColorBoost"].value = number(30);
  stored["developerEnabled"].value = flag(true);
  const json state = exported_state(make(stored));
  EXPECT_EQ(state["film"]["iso_index"], 1.25);
  EXPECT_EQ(state["film"]["enabled"], false);
  const json& dev = state["input"]["developer"];
  EXPECT_EQ(dev["enabled"], true);
  // Contrast Boost is compared as a whole object to cover the limits too. Of the others only the
  // value is checked: Gamma Correction arrives as midtone_point and Color Separation as
  // color_contrast.
  EXPECT_EQ(dev["contrast"], json({{"value", -40.0}, {"min", -100.0}, {"max", 100.0}}));
  EXPECT_EQ(dev["midtone_point"]["value"], 12.5);
  EXPECT_EQ(dev["color_contrast"]["value"], 66.0);
  EXPECT_EQ(dev["color_boost"]["value"], 30.0);
}

TEST_F(FilmProfilePage, DisableAllToolsSwitchesFilmAndDeveloperOff) {
  StoredValues stored;
  // The developer is off by default, so it is switched on first; otherwise its check after the
  // button press would pass without the button doing anything. The film profile is already on by
  // default.
  stored["developerEnabled"].value = flag(true);
  auto& instance = make(stored);
  ASSERT_EQ(instance.changed("allDisableButton", ChangeReason::user_edited), kOfxStatOK);
  EXPECT_EQ(instance.value("profileEnabled"), flag(false));
  EXPECT_EQ(instance.value("developerEnabled"), flag(false));
  const json state = exported_state(instance);
  EXPECT_EQ(state["film"]["enabled"], false);
  EXPECT_EQ(state["input"]["developer"]["enabled"], false);
}

}  // namespace
}  // namespace lumidrex::ofx::test
