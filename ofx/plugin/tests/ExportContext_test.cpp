// The export page: its declarations, and the LUT size and input transform switch as the state
// file handed to CubeForge carries them.
#include "ProfilePageFixture.h"

namespace lumidrex::ofx::test {
namespace {

class ExportPage : public PageFixture {};

TEST_F(ExportPage, DeclaresTheSwitchTheSizeAndTheButton) {
  const json context = described();
  expect_page(context, "exportGroup", "CubeForge Group", {"CubeForge", "CubeForge", "CubeForge"});
  const Texts label(3, "Disable Input Transform");
  expect_params(context, "exportGroup",
                {boolean("exportDisableInputTransform", label, false, false, false),
                 choice("sizeSelector", "LUT Size", "LUT Size", {"Small (17x17x17)", "Normal (33x33x33)"}, false),
                 button("exportButton", "Export LUT",
                        "LUT includes all currently enabled plugin settings (except Grain, Bloom, Halation and "
                        "Vignette effects).",
                        false)});
}

TEST_F(ExportPage, ANewInstanceExportsSmallLutsWithTheInputTransform) {
  const json e = exported_state(make())["export_options"];
  EXPECT_EQ(e["options.resolution"], 0);  // 17 points
  EXPECT_EQ(e["enabled.camera_profile"], true);
}

TEST_F(ExportPage, TheChoicesReachTheStateFileWithoutARender) {
  auto& instance = make();
  // Neither parameter makes the host render: the export right after must carry them.
  ASSERT_EQ(instance.user_edit("sizeSelector", number(1)), kOfxStatOK);
  ASSERT_EQ(instance.user_edit("exportDisableInputTransform", flag(true)), kOfxStatOK);
  json e = exported_state(instance)["export_options"];
  EXPECT_EQ(e["options.resolution"], 1);  // 33 points
  EXPECT_EQ(e["enabled.camera_profile"], false);

  ASSERT_EQ(instance.user_edit("sizeSelector", number(0)), kOfxStatOK);
  e = exported_state(instance)["export_options"];
  EXPECT_EQ(e["options.resolution"], 0);
}

TEST_F(ExportPage, SizeIndexesOutsideTheOptionsAreClamped) {
  for (const auto& [index, resolution] : {std::pair{1, 1}, {2, 1}, {9, 1}, {-1, 0}}) {
    StoredValues stored;
    stored["sizeSelector"].value = number(index);
    EXPECT_EQ(exported_state(make(stored))["export_options"]["options.resolution"], resolution) << index;
  }
}

TEST_F(ExportPage, DisableAllToolsKeepsTheExportOptions) {
  StoredValues stored;
  stored["sizeSelector"].value = number(1);
  stored["exportDisableInputTransform"].value = flag(true);
  auto& instance = make(stored);
  ASSERT_EQ(instance.changed("allDisableButton", ChangeReason::user_edited), kOfxStatOK);
  EXPECT_EQ(instance.value("sizeSelector"), number(1));
  EXPECT_EQ(instance.value("exportDisableInputTransform"), flag(true));
  const json e = exported_state(instance)["export_options"];
  EXPECT_EQ(e["options.resolution"], 1);
  EXPECT_EQ(e["enabled.camera_profile"], false);
}

// The export writes the look as the pages set it. Film breath moves the print exposure,
// contrast and colour head of each rendered frame; a change after a render starts from that
// frame's copy, and none of its wander may reach the LUT.
TEST_F(ExportPage, TheLookIsThePagesValuesWithoutTheLastFramesWander) {
  auto& instance = make();
  const std::pair<const char*, double> print_values[] = {
      {"printCorrectionExposure", 0.5}, {"printCorrectionContrast", 10}, {"slideColorHeadYellow", 5},
      {"slideColorHeadMagenta", -4},    {"slideColorHeadCyan", 3}};
  for (const auto& [name, value] : print_values) ASSERT_EQ(instance.user_edit(name, number(value)), kOfxStatOK);
  ASSERT_EQ(instance.user_edit("filmBreathProfileSelector", text("hand_processed")), kOfxStatOK);
  ASSERT_EQ(instance.user_edit("filmBreathEnabled", flag(true)), kOfxStatOK);
  const auto expect_pages_values = [](const json& p) {
    EXPECT_EQ(p["exposure"], 0.5);
    EXPECT_EQ(p["tonal_contrast"]["value"], 10.0);
    EXPECT_EQ(p["color_head"]["yellow"]["value"], 5.0);
    EXPECT_EQ(p["color_head"]["magenta"]["value"], -4.0);
    EXPECT_EQ(p["color_head"]["cyan"]["value"], 3.0);
  };
  for (int frame = 1; frame <= 6; ++frame) {
    instance.set_input(HostImage(4, 2, 0.25f), frame);
    RenderRequest request;
    request.time = frame;
    ASSERT_EQ(instance.render(request).status, kOfxStatOK);
  }
  {
    SCOPED_TRACE("right after a render");
    expect_pages_values(exported_state(instance)["print_options"]);
  }
  ASSERT_EQ(instance.user_edit("sizeSelector", number(1)), kOfxStatOK);
  {
    SCOPED_TRACE("after a change that followed the render");
    expect_pages_values(exported_state(instance)["print_options"]);
  }
}

// One failure, one message: CubeForge exits with -1 (255) only after its own error box, so the
// host shows nothing more; any other status is reported once.
TEST_F(ExportPage, TheHostReportsOnlyAFailureThatCubeForgeDidNotShow) {
  auto& instance = make();
  const std::string program = (fs::path(PAGES_BUNDLE) / "Contents" / "apps" / "CubeForge").string();
  const std::pair<const char*, Texts> cases[] = {
      {"-1", {}},
      {"2", {"CubeForge: Lumidrex error: CubeForge exited with status 2 \n\nLumidrex installation path: " + program +
             " \n\n"}},
  };
  for (const auto& [status, expected] : cases) {
    SCOPED_TRACE(status);
    host_->clear_records();
    ScopedEnv stub("STUB_RECORD", (page_container().root / ("record-status" + std::string(status))).string());
    ScopedEnv exit_status("STUB_EXIT", status);
    ASSERT_EQ(instance.changed("exportButton", ChangeReason::user_edited), kOfxStatOK);
    EXPECT_EQ(messages(kOfxMessageError), expected);
  }
}

}  // namespace
}  // namespace lumidrex::ofx::test
