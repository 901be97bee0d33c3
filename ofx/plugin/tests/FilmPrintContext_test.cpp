// The print and colour head pages: declarations, the print media from the transform registry
// and the user's print database, the ganged colour head, and what the pages write into the State.
#include "ProfilePageFixture.h"

namespace lumidrex::ofx::test {
namespace {

// The order matters, as the lists are compared entry by entry; the first id is also the default
// and the fallback for a medium that is gone.
const Texts builtin_ids = {"linear", "cineon:film-log", "kodak:endura-glossy:paper"};

// The print page and the colour head page share this suite, since both write into the State's
// print_options.
class FilmPrintPage : public PageFixture {};

TEST_F(FilmPrintPage, DeclaresThePrintAndColourHeadPages) {
  const json context = described();
  expect_page(context, "printCorrectionGroup", "Print Options", {"Print", "Print", "Print"});
  const Texts hash_label(3, "Current Print Hash");
  // The hash is hidden from the user but keeps evaluate_on_change, so a new value still makes the
  // host render again. It is written out as a plain object because it is an integer that neither
  // animates nor has a range here.
  expect_params(
      context, "printCorrectionGroup",
      {string_choice("printProfileList", "Profile", "Choose Print Profile"),
       button("printDownloadButton", "Download Profiles", "", true),
       slider("printIndexISO", "Target White", "Target White", 0, -2, 2, 0.01),
       {{"name", "printProfileHash"}, {"type", kOfxParamTypeInteger}, {"label", hash_label[0]},
        {"short_label", hash_label[1]}, {"long_label", hash_label[2]}, {"hint", ""}, {"default", 0},
        {"animates", false}, {"secret", true}, {"evaluate_on_change", true}},
       slider("printCorrectionExposure", "Exposure (Ev)", "Apply film positive slide Exposure correction", 0, -3, 3,
              0.01),
       slider("printCorrectionContrast", "Tonal Contrast", "Apply film positive slide Contrast correction", 0, -50,
              50, 1),
       slider("printCorrectionColorDensity", "Color Density", "Apply film positive slide Color Density correction", 0,
              -100, 100, 1),
       slider("printCorrectionSaturation", "Saturation", "Apply film saturation correction", 100, 0, 100, 1),
       boolean("printCorrectionFilmEmulation", Texts(3, "Analogue Range Limiter"), false),
       boolean("printCorrectionEnabled", {"Enabled", "Enabled", "Enabled"}, true)});

  expect_page(context, "colorHeadGroup", "YMC Color Head", {"Color Head", "YMC CH", "Color Head"});
  // The three filters run from -50 to 50 and the three tones from -100 to 100, while the two
  // percentages start at 100, their upper end.
  expect_params(context, "colorHeadGroup",
                {slider("slideColorHeadYellow", "Yellow - Blue", "Apply Yellow Filter", 0, -50, 50, 1),
                 slider("slideColorHeadMagenta", "Magenta - Green", "Apply Magenta Filter", 0, -50, 50, 1),
                 slider("slideColorHeadCyan", "Cyan - Red", "Apply Cyan Filter", 0, -50, 50, 1),
                 boolean("colorHeadGang", {"Gang", "Gang", "Gang Filters"}, false),
                 slider("colorHeadShadowsHue", "Shadows Tone", "Shadow Tone", 0, -100, 100, 1),
                 slider("colorHeadMidtonesHue", "Midtones Tone", "Midtones Tone", 0, -100, 100, 1),
                 slider("colorHeadHighlightsHue", "Highlights Tone", "Highlight Tone", 0, -100, 100, 1),
                 slider("colorHeadPreserveExposure", "Preserve Exposure", "Preserve Exposure", 100, 0, 100, 1),
                 slider("colorHeadImpact", "Impact", "CH Impact", 100, 0, 100, 1),
                 // The only boolean left animated, as the host's default has it.
                 boolean("colorHeadEnabled", {"Enabled", "Enabled", "Enable Color Head"}, false, true)});
}

// The registry is process-wide and an empty database leaves it as it is, so what an earlier
// test stored would stay listed: this runs in a new process (a fresh run of the test program),
// which reports what it saw on its error output.
TEST_F(FilmPrintPage, AnEmptyDatabaseOffersTheBuiltInTransformsOnly) {
  // Besides the list, this covers two states that depend on it: target white is disabled for the
  // built-in default, and the download button shows while no profile is stored.
  const json expected = {{"enums", builtin_ids},
                         {"options", {"Linear", "Cineon Film Log", "Kodak Endura Glossy Paper"}},
                         {"default", "linear"},
                         {"value", "linear"},
                         {"target_white_enabled", false},
                         {"download_hidden", false}};
  // This body runs in the child process, where a failed expectation would not reach the parent's
  // results. The comparison is therefore handed back as an exit status.
  const auto report_new_instance = [&] {
    auto& instance = make();
    const json list = param_of(instance, "printProfileList");
    const json seen = {{"enums", list["enums"]},
                       {"options", list["options"]},
                       {"default", list["default"]},
                       {"value", list["value"]},
                       {"target_white_enabled", param_of(instance, "printIndexISO")["enabled"]},
                       {"download_hidden", param_of(instance, "printDownloadButton")["secret"]}};
    // What the child saw goes to its error output, which the test framework shows when the exit
    // status is not the expected one.
    std::fputs(seen.dump().c_str(), stderr);
    std::exit(seen == expected ? 0 : 1);
  };
  // This style starts the test program again for the child, where the other style forks and would
  // carry over the registry as earlier tests left it. It has to be set before EXPECT_EXIT runs.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The empty pattern accepts whatever the child prints, so the exit status alone decides.
  EXPECT_EXIT(report_new_instance(), ::testing::ExitedWithCode(0), "")
      << "expected " << expected.dump();
}

TEST_F(FilmPrintPage, StoredProfilesJoinTheListAndTakeTargetWhite) {
  // Matte is stored before Gloss but listed after it, so the list does not follow the order of
  // storing.
  add_print("p-matte", "Matte Print");
  add_print("p-gloss", "Gloss Print");
  auto& instance = make();
  // The registry keeps its last built-in entry last.
  EXPECT_EQ(param_of(instance, "printProfileList")["enums"],
            json({"linear", "cineon:film-log", "p-gloss", "p-matte", "kodak:endura-glossy:paper"}));
  EXPECT_EQ(param_of(instance, "printProfileList")["options"],
            json({"Linear", "Cineon Film Log", "Gloss Print", "Matte Print", "Kodak Endura Glossy Paper"}));
  // With profiles in the database the download button is hidden, the reverse of the empty case
  // above.
  EXPECT_EQ(param_of(instance, "printDownloadButton")["secret"], true);

  // 1.5 is set while a built-in medium is selected, so the next step can show that moving to a
  // stored profile enables target white and puts it back to 0.
  ASSERT_EQ(instance.user_edit("printIndexISO", number(1.5)), kOfxStatOK);
  ASSERT_EQ(instance.user_edit("printProfileList", text("p-matte")), kOfxStatOK);
  EXPECT_EQ(param_of(instance, "printIndexISO")["enabled"], true);
  EXPECT_EQ(instance.value("printIndexISO"), number(0));

  // The way back behaves differently: a built-in medium disables the slider but leaves its 0.75 in
  // place.
  ASSERT_EQ(instance.user_edit("printIndexISO", number(0.75)), kOfxStatOK);
  ASSERT_EQ(instance.user_edit("printProfileList", text("cineon:film-log")), kOfxStatOK);
  EXPECT_EQ(param_of(instance, "printIndexISO")["enabled"], false);
  EXPECT_EQ(instance.value("printIndexISO"), number(0.75));

  // A saved medium that is no longer stored falls back to the first entry.
  StoredValues stored;
  stored["printProfileList"].value = text("p-vanished");
  EXPECT_EQ(make(stored).value("printProfileList"), text("linear"));
}

TEST_F(FilmPrintPage, GangedSlidersMoveTogetherOnUserEditsOnly) {
  auto& instance = make();
  // Setting the values directly, without a change notice, leaves the sliders unequal at 10, -5 and
  // 0. Ticking the gang must then level them to 0, not to one of the three.
  instance.set("slideColorHeadYellow", number(10));
  instance.set("slideColorHeadMagenta", number(-5));
  ASSERT_EQ(instance.user_edit("colorHeadGang", flag(true)), kOfxStatOK);
  for (const char* name : {"slideColorHeadYellow", "slideColorHeadMagenta", "slideColorHeadCyan"})
    EXPECT_EQ(instance.value(name), number(0)) << name;

  // With the gang on, the edited slider's value is copied to the other two; they do not keep an
  // offset, so all three read 20.
  ASSERT_EQ(instance.user_edit("slideColorHeadMagenta", number(20)), kOfxStatOK);
  for (const char* name : {"slideColorHeadYellow", "slideColorHeadMagenta", "slideColorHeadCyan"})
    EXPECT_EQ(instance.value(name), number(20)) << name;

  // A change reported as the plug-in's own is not passed on. The gang's copies are such changes
  // themselves, and following them would set off further copies.
  instance.set("slideColorHeadCyan", number(7));
  ASSERT_EQ(instance.changed("slideColorHeadCyan", ChangeReason::plugin_edited), kOfxStatOK);
  EXPECT_EQ(instance.value("slideColorHeadYellow"), number(20));

  // Releasing the gang does not restore earlier values: magenta keeps the shared 20 while yellow
  // moves alone to -9.
  ASSERT_EQ(instance.user_edit("colorHeadGang", flag(false)), kOfxStatOK);
  ASSERT_EQ(instance.user_edit("slideColorHeadYellow", number(-9)), kOfxStatOK);
  EXPECT_EQ(instance.value("slideColorHeadMagenta"), number(20));
}

TEST_F(FilmPrintPage, WritesPrintColourHeadAndToning) {
  // The profile has to be in the database before the instance is made, or the stored id would fall
  // back to linear.
  add_print("p-matte", "Matte Print");
  // Each value stored below differs from its parameter's default, so one that failed to reach the
  // State would be noticed.
  StoredValues stored;
  stored["printProfileList"].value = text("p-matte");
  stored["printIndexISO"].value = number(-0.5);
  stored["printCorrectionExposure"].value = number(1.25);
  stored["printCorrectionContrast"].value = number(-20);
  stored["printCorrectionColorDensity"].value = number(35);
  stored["printCorrectionSaturation"].value = number(80);
  stored["printCorrectionFilmEmulation"].value = flag(true);
  stored["slideColorHeadYellow"].value = number(4);
  stored["slideColorHeadMagenta"].value = number(-3);
  stored["slideColorHeadCyan"].value = number(2);
  // The gang is stored as on with unequal filters 4, -3 and 2. They are expected unchanged below,
  // because loading a project is not a user edit and must not level them.
  stored["colorHeadGang"].value = flag(true);
  stored["colorHeadShadowsHue"].value = number(-60);
  stored["colorHeadMidtonesHue"].value = number(15);
  stored["colorHeadHighlightsHue"].value = number(45);
  stored["colorHeadPreserveExposure"].value = number(70);
  stored["colorHeadImpact"].value = number(55);
  stored["colorHeadEnabled"].value = flag(true);
  // The parsed State needs a name of its own, since p, head and toning below are references into
  // it.
  const json state = exported_state(make(stored));
  const json& p = state["print_options"];
  EXPECT_EQ(p["enabled"], true);
  EXPECT_EQ(p["exposure"], 1.25);
  EXPECT_EQ(p["tonal_contrast"], json({{"value", -20.0}, {"min", -50.0}, {"max", 50.0}}));
  EXPECT_EQ(p["color_density"]["value"], 35.0);
  EXPECT_EQ(p["saturation"]["value"], 80.0);
  EXPECT_EQ(p["print_film_emulation"], true);
  // Target white from the print page ends up with the medium, as iso_index, and not beside the
  // exposure.
  EXPECT_EQ(p["print_media"]["iso_index"], -0.5);
  EXPECT_EQ(p["print_media"]["profile"]["id"], "p-matte");
  EXPECT_EQ(state["film"]["compensate_paper"], true);  // the stored profile's flag
  const json& head = p["color_head"];
  EXPECT_EQ(head["enabled"], true);
  EXPECT_EQ(head["colors_gang"], true);
  EXPECT_EQ(head["yellow"]["value"], 4.0);
  EXPECT_EQ(head["magenta"]["value"], -3.0);
  EXPECT_EQ(head["cyan"]["value"], 2.0);
  EXPECT_EQ(head["preserve_exposure"]["value"], 70.0);
  // The colour head's Impact slider is written as the opacity of its blending.
  EXPECT_EQ(head["blending"]["opacity"]["value"], 55.0);
  const json& toning = p["toning"];
  // Toning has no switch on the page. It is on here together with the print and colour head
  // switches, and its three values come from the colour head page's tone sliders.
  EXPECT_EQ(toning["enabled"], true);
  EXPECT_EQ(toning["shadows"]["value"], -60.0);
  EXPECT_EQ(toning["midtones"]["value"], 15.0);
  EXPECT_EQ(toning["highlights"]["value"], 45.0);
}

TEST_F(FilmPrintPage, DisableAllToolsSwitchesPrintColourHeadAndToningOff) {
  StoredValues stored;
  // The colour head starts off, so it is stored as on to give the button something to switch; the
  // print switch is on by default.
  stored["colorHeadEnabled"].value = flag(true);
  auto& instance = make(stored);
  ASSERT_EQ(instance.changed("allDisableButton", ChangeReason::user_edited), kOfxStatOK);
  EXPECT_EQ(instance.value("printCorrectionEnabled"), flag(false));
  EXPECT_EQ(instance.value("colorHeadEnabled"), flag(false));
  const json p = exported_state(instance)["print_options"];
  EXPECT_EQ(p["enabled"], false);
  EXPECT_EQ(p["color_head"]["enabled"], false);
  // Toning has no parameter whose value could be checked, so the exported State is where its
  // switching off shows.
  EXPECT_EQ(p["toning"]["enabled"], false);
}

}  // namespace
}  // namespace lumidrex::ofx::test
