// The overscan page: its declarations, the gate lists, what it writes into the State, gate
// changes at once, and the gate cache emptied when the tool is switched off.
#include "ReportFixture.h"

namespace lumidrex::ofx::test {
namespace {

// Checks the overscan page from its declared parameters to the State and the gate cache. The gate
// chosen decides which shapes are offered, so the tests follow a gate change through the shape
// selector, the State reported for the edit and the next render. They also separate user edits,
// which take effect at once, from changes reported as the plug-in's, which do not. The cache tests
// compare its counters before and after an action, because it outlives a single instance. Ids and
// names below are in list order, and that order is part of what is checked.
const Texts kGateIds = {"film_gates_super_8mm_133",
                        "film_gates_standard_16mm_137",
                        "film_gates_super_16mm_166",
                        "film_gates_ultra_16mm_185",
                        "film_gates_academy_super_35mm_137",
                        "film_gates_widescreen_35mm_185",
                        "film_gates_ultra_panavision_65mm_276"};
const Texts kGateNames = {
    "Super 8mm 1.33:1",  "Standard 16mm 1.37:1",   "Super 16mm 1.66:1",           "Ultra 16mm 1.85:1",
    "Super 35mm 1.37:1", "Widescreen 35mm 1.85:1", "Ultra Panavision 65mm 2.76:1"};
const Texts kShapeNames = {"Neat Normal", "Neat Sharp", "Neat Rounded", "OFF"};
const Texts kShapeIds = {"film_gate_neat_normal", "film_gate_neat_sharp", "film_gate_neat_rounded", "film_gate_empty"};
// Differs from kShapeIds only in the capital S of the second id. The ids are matched with case, so
// the two spellings are different shapes and must not be unified.
const Texts kSuper16ShapeIds = {"film_gate_neat_normal", "film_gate_neat_Sharp", "film_gate_neat_rounded",
                                "film_gate_empty"};

class OverscanPage : public ReportFixture {
 protected:
  json gate_cache(const json& state) { return state["gate_cache"]; }
};

TEST_F(OverscanPage, DeclaresGateModesSlidersAndSwitches) {
  const json context = described();
  expect_page(context, "overscanName", "Overscan", {"Overscan", "Overscan", "Overscan"});
  // The steps are floats widened to double, and 0.1f widened is slightly more than 0.1, so the
  // literal 0.1 would not compare equal.
  const double tenth = static_cast<double>(0.1f);
  expect_params(
      context, "overscanName",
      {string_choice("overscanGateSelector", "Gate Type", "Choose Film Gate Type"),
       string_choice("overscanGateShapeShapeSelector", "Gate Shape", "Choose Film Gate Shape"),
       choice("overscanPerforationType", "Perforation Mode", "Perforation Mode", {"Negative", "Positive", "OFF"}, true),
       choice("overscanOrientation", "Film Orientation", "Film Orientation", {"Vertical", "Horizontal"}, true),
       slider("overscanExposure", "Exposure", "Scanner Exposure", 0, -2, 2, static_cast<double>(0.01f)),
       slider("overscanScale", "Scale", "Film Gate Scale Factor", 0, 0, 100, tenth),
       slider("overscanLensZoom", "Lens Zoom", "Film Overscan Lens Zoom", 100, 0, 100, tenth),
       slider("overscanLensOffsetX", "Offset X", "Film Overscan Offset X", 0, -100, 100, tenth),
       slider("overscanLensOffsetY", "Offset Y", "Film Overscan Offset Y", 0, -100, 100, tenth),
       slider("overscanGateDefocus", "Gate Defocus", "Film Gate Defocus", 0, 0, 100, tenth),
       boolean("overscanGateChangingOn", {"Static Gate", "Static Gate", "Static Gate"}, true, false, true),
       boolean("overscanFlip", {"Flip", "Flip", "Flip"}, false, false, true),
       boolean("overscanEnabled", {"Enabled", "Enabled", "Enabled"}, false, false, true)});
}

// The default gate is the fifth in the list, not the first, while its shape is the first of that
// gate's shapes.
TEST_F(OverscanPage, ANewInstanceListsEveryGateAndTakesTheDefaultWithItsFirstShape) {
  auto& instance = make();
  const json gates = param_of(instance, "overscanGateSelector");
  EXPECT_EQ(gates["options"], json(kGateNames));
  EXPECT_EQ(gates["enums"], json(kGateIds));
  EXPECT_EQ(gates["value"], "film_gates_academy_super_35mm_137");
  EXPECT_EQ(gates["default"], "film_gates_academy_super_35mm_137");
  const json shapes = param_of(instance, "overscanGateShapeShapeSelector");
  EXPECT_EQ(shapes["options"], json(kShapeNames));
  EXPECT_EQ(shapes["enums"], json(kShapeIds));
  EXPECT_EQ(shapes["value"], "film_gate_neat_normal");

  const json o = updated()["overscan"];
  // The whole object is compared, so a key that is added to or dropped from the State fails here
  // as well as a wrong value.
  EXPECT_EQ(o, (json{{"include", true},
                     {"enabled", false},
                     {"id", "film_gates_academy_super_35mm_137"},
                     {"gate_shape_id", "film_gate_neat_normal"},
                     {"scale", 0.0},
                     {"lens_zoom", 100.0},
                     {"offset_x", 0.0},
                     {"offset_y", 0.0},
                     {"gate_defocus", 0.0},
                     {"exposure", 0.0},
                     {"static_gate", true},
                     {"flip", false},
                     {"perforation_mode", 0},
                     {"film_orientation", 0}}));
}

// Each value stored here differs from the one a new instance writes, so a parameter that was not
// passed on would show up as its default.
TEST_F(OverscanPage, WritesItsParametersWithModesByIndex) {
  StoredValues stored;
  stored["overscanPerforationType"].value = number(2);  // "OFF"
  stored["overscanOrientation"].value = number(1);      // "Horizontal"
  stored["overscanExposure"].value = number(-0.5);
  // Frame 4 lies between the keys 0 at 0 and 50 at 10, so the scale rendered below is 50 * 4 / 10
  // = 20.
  stored["overscanScale"].keys = {{0, number(0)}, {10, number(50)}};
  stored["overscanLensZoom"].value = number(80);
  stored["overscanLensOffsetX"].value = number(-12.5);
  stored["overscanLensOffsetY"].value = number(30);
  stored["overscanGateDefocus"].value = number(7);
  // The value reaches static_gate as it is, not inverted: false here gives false there, despite
  // the parameter's name.
  stored["overscanGateChangingOn"].value = flag(false);
  stored["overscanFlip"].value = flag(true);
  stored["overscanEnabled"].value = flag(true);
  auto& instance = make(stored);
  const json o = rendered(instance, 4)["overscan"];
  EXPECT_EQ(o["perforation_mode"], 2);
  EXPECT_EQ(o["film_orientation"], 1);
  EXPECT_EQ(o["exposure"], -0.5);
  EXPECT_EQ(o["scale"], 20.0);
  EXPECT_EQ(o["lens_zoom"], 80.0);
  EXPECT_EQ(o["offset_x"], -12.5);
  EXPECT_EQ(o["offset_y"], 30.0);
  EXPECT_EQ(o["gate_defocus"], 7.0);
  EXPECT_EQ(o["static_gate"], false);
  EXPECT_EQ(o["flip"], true);
  EXPECT_EQ(o["enabled"], true);
}

TEST_F(OverscanPage, AReopenedProjectKeepsItsGateAndShape) {
  // A saved shape survives only if its id is in the list of the saved gate. The third id differs
  // from a valid one by case alone, so it is replaced by the gate's first shape.
  const struct {
    std::string saved_shape;
    std::string shown_shape;
  } cases[] = {{"film_gate_neat_Sharp", "film_gate_neat_Sharp"},
               {"film_gate_empty", "film_gate_empty"},
               {"film_gate_neat_sharp", "film_gate_neat_normal"}};  // not a Super 16mm shape
  for (const auto& c : cases) {
    StoredValues stored;
    stored["overscanGateSelector"].value = text("film_gates_super_16mm_166");
    stored["overscanGateShapeShapeSelector"].value = text(c.saved_shape);
    auto& instance = make(stored);
    EXPECT_EQ(instance.value("overscanGateSelector").s, "film_gates_super_16mm_166");
    // The shape list must already be the one of the saved gate, not that of the default gate, or
    // the saved capital S id would have no entry to match.
    EXPECT_EQ(param_of(instance, "overscanGateShapeShapeSelector")["enums"], json(kSuper16ShapeIds));
    EXPECT_EQ(instance.value("overscanGateShapeShapeSelector").s, c.shown_shape) << c.saved_shape;
    const json o = updated()["overscan"];
    EXPECT_EQ(o["id"], "film_gates_super_16mm_166");
    EXPECT_EQ(o["gate_shape_id"], c.shown_shape) << c.saved_shape;
  }
}

TEST_F(OverscanPage, AnotherGateIsWrittenAtOnceAndBringsItsFirstShape) {
  StoredValues stored;
  // Starts on the third shape, so that the jump to the first one after the gate changes is
  // visible.
  stored["overscanGateShapeShapeSelector"].value = text("film_gate_neat_rounded");
  auto& instance = make(stored);
  reports();
  ASSERT_EQ(instance.user_edit("overscanGateSelector", text("film_gates_widescreen_35mm_185")), kOfxStatOK);
  // The State reported for the edit has the new gate but still the old shape, although the
  // selector already shows the first shape. The render that follows brings the two together.
  json o = changed_state("overscanGateSelector")["overscan"];
  EXPECT_EQ(o["id"], "film_gates_widescreen_35mm_185");
  EXPECT_EQ(o["gate_shape_id"], "film_gate_neat_rounded");  // until the next update
  EXPECT_EQ(instance.value("overscanGateShapeShapeSelector").s, "film_gate_neat_normal");
  EXPECT_EQ(rendered(instance)["overscan"]["gate_shape_id"], "film_gate_neat_normal");

  // Unlike the shape that came with the gate, a shape the user picks is in the State reported for
  // that same edit.
  ASSERT_EQ(instance.user_edit("overscanGateShapeShapeSelector", text("film_gate_empty")), kOfxStatOK);
  EXPECT_EQ(changed_state("overscanGateShapeShapeSelector")["overscan"]["gate_shape_id"], "film_gate_empty");

  // Changes that are no user edits change nothing.
  instance.set("overscanGateSelector", text("film_gates_super_8mm_133"));
  ASSERT_EQ(instance.changed("overscanGateSelector", ChangeReason::plugin_edited), kOfxStatOK);
  // The parameter now holds the Super 8mm gate, but the State keeps the widescreen one and the
  // shape stays as the user chose it.
  EXPECT_EQ(changed_state("overscanGateSelector")["overscan"]["id"], "film_gates_widescreen_35mm_185");
  EXPECT_EQ(instance.value("overscanGateShapeShapeSelector").s, "film_gate_empty");
}

TEST_F(OverscanPage, UntickingEnabledSwitchesOffAtOnceAndEmptiesTheGateCache) {
  StoredValues stored;
  stored["overscanEnabled"].value = flag(true);
  auto& instance = make(stored);
  reports();
  // Puts something into the cache first, since an empty one could not show that the untick clears
  // it.
  ASSERT_EQ(instance.changed("reportFillGates", ChangeReason::user_edited), kOfxStatOK);
  const json filled = gate_cache(changed_state("reportFillGates"));
  ASSERT_GE(filled["gates"], 1);  // the process-wide cache may hold earlier tests' frames too

  ASSERT_EQ(instance.user_edit("overscanEnabled", flag(false)), kOfxStatOK);
  json s = changed_state("overscanEnabled");
  EXPECT_EQ(s["overscan"]["enabled"], false);
  EXPECT_EQ(gate_cache(s)["gates"], 0);
  // Emptying counts as one rebuild. The number is taken relative to the earlier reading because
  // the counter is not known to start at zero in this test.
  EXPECT_EQ(gate_cache(s)["rebuilds"], filled["rebuilds"].get<int>() + 1);

  // Ticking it again needs nothing more; an untick by the plug-in or the host clears nothing.
  ASSERT_EQ(instance.changed("reportFillGates", ChangeReason::user_edited), kOfxStatOK);
  ASSERT_EQ(instance.user_edit("overscanEnabled", flag(true)), kOfxStatOK);
  s = changed_state("overscanEnabled");
  EXPECT_EQ(s["overscan"]["enabled"], true);
  // The cache was empty before the fill, so an exact count is possible here: one gate, which
  // ticking the switch leaves in place.
  EXPECT_EQ(gate_cache(s)["gates"], 1);
  instance.set("overscanEnabled", flag(false));
  ASSERT_EQ(instance.changed("overscanEnabled", ChangeReason::plugin_edited), kOfxStatOK);
  s = changed_state("overscanEnabled");
  // The parameter is off but the State still says on, because this change was not a user edit. The
  // filled gate stays for the same reason.
  EXPECT_EQ(s["overscan"]["enabled"], true);
  EXPECT_EQ(gate_cache(s)["gates"], 1);
}

TEST_F(OverscanPage, DisableAllToolsSwitchesItOffAndKeepsTheGateCache) {
  StoredValues stored;
  stored["overscanEnabled"].value = flag(true);
  // Horizontal is not the default, so the check below would notice if the button reset the page's
  // other settings along with the switch.
  stored["overscanOrientation"].value = number(1);
  auto& instance = make(stored);
  reports();
  ASSERT_EQ(instance.changed("reportFillGates", ChangeReason::user_edited), kOfxStatOK);
  const json filled = gate_cache(changed_state("reportFillGates"));
  ASSERT_GE(filled["gates"], 1);  // the process-wide cache may hold earlier tests' frames too
  // The button clears the same switch as a user's untick does, but without the cache being
  // emptied.
  ASSERT_EQ(instance.changed("allDisableButton", ChangeReason::user_edited), kOfxStatOK);
  EXPECT_EQ(instance.value("overscanEnabled"), flag(false));
  const json s = changed_state("allDisableButton");
  EXPECT_EQ(s["overscan"]["enabled"], false);
  EXPECT_EQ(s["overscan"]["film_orientation"], 1);
  // Compares the complete cache report, so the rebuild counter must be unchanged along with the
  // number of gates.
  EXPECT_EQ(gate_cache(s), filled) << "neither emptied nor rebuilt";
}

}  // namespace
}  // namespace lumidrex::ofx::test
