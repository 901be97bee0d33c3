// The input page: its declarations, the source and compensation values in the State, the
// vendor/model/format cascade over a camera storage, and the camera lookup of every frame.
#include "ReportFixture.h"

namespace lumidrex::ofx::test {
namespace {

// Captions and ids pair up by index; the parameter stores the id, so "camera" stands for "Choose
// Camera".
const Texts kStreams = {"Rec.709", "Rec.2020", "Apple Gamma 2.0", "ACEScct (AP1)", "Cineon Film Log", "Choose Camera"};
const Texts kStreamIds = {"rec_709_g22", "rec_2020_g22", "apple_gamma", "aces_cct_ap1", "cineon_log", "camera"};

// The selectors hold an index into a list that is rebuilt as the selection changes, while three
// hidden string parameters hold the ids. The tests edit the selectors and check the ids, the lists
// and the State's JSON against each other.
class InputPage : public ReportFixture {
 protected:
  // Two vendors; ARRI has two models, Alexa with two formats.
  void add_arri_and_blackmagic() {
    // Only p-alexa-logc3 is given a profile file, through its last argument, so the tests see
    // is_exist true for it and false for p-amira-logc3.
    add_cameras({{"v-arri", "ARRI", "ARRI", ""}, {"v-bm", "Blackmagic", "Blackmagic Design", ""}},
                {{"m-alexa", "Alexa", "ALEXA Mini", "", {}, "v-arri"},
                 {"m-amira", "Amira", "AMIRA", "", {}, "v-arri"},
                 {"m-pocket", "Pocket", "Pocket 6K", "", {}, "v-bm"}},
                {{"p-alexa-logc3", "LogC3", "v-arri", "m-alexa", "f-logc3", true},
                 {"p-alexa-logc4", "LogC4", "v-arri", "m-alexa", "f-logc4"},
                 {"p-amira-logc3", "LogC3 Amira", "v-arri", "m-amira", "f-amira"},
                 {"p-pocket-film", "BMD Film", "v-bm", "m-pocket", "f-bmd"}});
  }

  // Stored values of a project with the camera source chosen. Empty ids mean nothing is selected
  // at that level.
  static StoredValues camera_source(const std::string& vendor = "", const std::string& model = "",
                                    const std::string& format = "") {
    StoredValues stored;
    stored["inputSource"].value = text("camera");
    stored["inputVendorId"].value = text(vendor);
    stored["inputModelId"].value = text(model);
    stored["inputFormatId"].value = text(format);
    return stored;
  }

  static Texts ids(Instance& instance) {
    // Vendor, model, format: the selection itself, whatever the selectors show.
    return {instance.value("inputVendorId").s, instance.value("inputModelId").s, instance.value("inputFormatId").s};
  }

  // Options, chosen index and enabled flag of a selector.
  static void expect_selector(Instance& instance, const std::string& name, const Texts& options, int value,
                              bool enabled) {
    // Read afresh on each call, as an edit can change the options as well as the index. The checks
    // do not stop at the first mismatch, so one run shows all three.
    const json p = param_of(instance, name);
    EXPECT_EQ(p["options"], json(options)) << name;
    EXPECT_EQ(p["value"], value) << name;
    EXPECT_EQ(p["enabled"], enabled) << name;
  }
};

TEST_F(InputPage, DeclaresSourceCameraCompensationDefringeAndTheHiddenIds) {
  const json context = described();
  expect_page(context, "inputGroup", "Input", {"Input", "Input", "Processing Input Timeline"});
  // string_choice gives the common fields; the stream list, the ids and the default are set on
  // top.
  json source = string_choice("inputSource", "Source", "Choose Source Stream");
  source["options"] = kStreams;
  source["enums"] = kStreamIds;
  source["default"] = "rec_709_g22";
  // Secret and without a parent, so the user does not see them, but persistent, so the selection
  // is saved with the project.
  auto hidden = [](const std::string& name) {
    return json{{"name", name},       {"type", kOfxParamTypeString}, {"default", ""}, {"secret", true},
                {"persistent", true}, {"animates", false},           {"parent", ""}};
  };
  // A slider's numbers are default, minimum, maximum and increment: the exposure one starts at 0
  // and runs from -3 to 3 in steps of 0.25.
  expect_params(
      context, "inputGroup",
      {source, selector("inputVendor", "Vendor", "Choose Camera Vendor"),
       selector("inputModel", "Camera", "Choose Camera Model"),
       selector("inputFormat", "Format", "Choose Model Stream Format"),
       button("cameraDownloadButton", "Download Profiles", "", true),
       slider("cameraExposureComp", "Exposure Comp.", "Camera Exposure Compensation", 0, -3, 3, 0.25),
       slider("inputTemperature", "Temperature Comp.", "Source Temperature Compensation", 0, -100, 100, 1),
       slider("inputTint", "Tint Comp.", "Source Tint Compensation", 0, -100, 100, 1),
       slider("cameraCAReductionAmount", "Defringe", "Apply Purple Defringe (Chromatic Aberrations Reduction)", 50, 0,
              100, 1),
       slider("cameraCAReductionDetails", "Defringe Radius", "Apply Purple Defringe (Chromatic Aberrations Details)",
              50, 0, 100, 1),
       boolean("inputEnabled", {"Defringe Enabled", "Defringe Enabled", "Defringe Enabled"}, false, false, true),
       hidden("inputVendorId"), hidden("inputModelId"), hidden("inputFormatId")});
}

TEST_F(InputPage, ANewInstanceTakesRec709WithFilmCompression) {
  make();
  const json s = updated();
  EXPECT_EQ(s["input"]["space"], "rec_709_g22");
  EXPECT_EQ(s["input"]["default_space"], "rec_709_g22");
  EXPECT_EQ(s["input"]["enabled"], true);
  // In these tests compression is off only with the camera source and a chosen format.
  EXPECT_EQ(s["film"]["compression_enabled"], true);
  EXPECT_EQ(s["input"]["camera"]["compensation"], 0.0);
  EXPECT_EQ(s["input"]["ca_reduction"],
            (json{{"include", true}, {"enabled", false}, {"amount", 50.0}, {"details", 50.0}}));
}

TEST_F(InputPage, WritesSourceCompensationAndDefringeAtTheFramesTime) {
  StoredValues stored;
  stored["inputSource"].value = text("cineon_log");
  // Keys interpolate linearly, and frame 5 lies halfway: 0 + 2 / 2 = 1 here and -30 + 40 / 2 = -10
  // for the tint.
  stored["cameraExposureComp"].keys = {{0, number(0)}, {10, number(2)}};  // 1 at frame 5
  stored["inputTemperature"].value = number(12.5);
  stored["inputTint"].keys = {{0, number(-30)}, {10, number(10)}};  // -10 at frame 5
  stored["cameraCAReductionAmount"].value = number(20);
  stored["cameraCAReductionDetails"].value = number(70);
  stored["inputEnabled"].value = flag(true);
  auto& instance = make(stored);
  const json s = rendered(instance, 5);
  EXPECT_EQ(s["input"]["space"], "cineon_log");
  EXPECT_EQ(s["input"]["default_space"], "rec_709_g22");
  EXPECT_EQ(s["input"]["camera"]["compensation"], 0.25);  // 1 stop over the divisor 4
  EXPECT_EQ(s["input"]["wb"], (json{{"temperature", 12.5}, {"tint", -10.0}}));
  EXPECT_EQ(s["input"]["ca_reduction"],
            (json{{"include", true}, {"enabled", true}, {"amount", 20.0}, {"details", 70.0}}));
  EXPECT_EQ(s["film"]["compression_enabled"], true);
}

TEST_F(InputPage, VendorModelAndFormatCascadeAndDeselect) {
  add_arri_and_blackmagic();
  auto& instance = make(camera_source());
  // Index 0 is the empty choice, so stored vendor n sits at index n. The lower two selectors stay
  // disabled until the level above has a choice.
  expect_selector(instance, "inputVendor", {"Select...", "ARRI", "Blackmagic Design"}, 0, true);
  expect_selector(instance, "inputModel", {"Select..."}, 0, false);
  expect_selector(instance, "inputFormat", {"Select..."}, 0, false);
  EXPECT_EQ(param_of(instance, "cameraDownloadButton")["secret"], true);

  // A vendor brings its first model and that model's first format.
  ASSERT_EQ(instance.user_edit("inputVendor", number(1)), kOfxStatOK);
  EXPECT_EQ(ids(instance), (Texts{"v-arri", "m-alexa", "p-alexa-logc3"}));
  // With a choice made, entry 0 reads "Deselect" instead of "Select...", and picking it clears the
  // level.
  expect_selector(instance, "inputVendor", {"Deselect", "ARRI", "Blackmagic Design"}, 1, true);
  expect_selector(instance, "inputModel", {"Deselect", "ALEXA Mini", "AMIRA"}, 1, true);
  expect_selector(instance, "inputFormat", {"Deselect", "LogC3", "LogC4"}, 1, true);

  // A format is the lowest level: changing it leaves vendor and model alone.
  ASSERT_EQ(instance.user_edit("inputFormat", number(2)), kOfxStatOK);
  EXPECT_EQ(ids(instance), (Texts{"v-arri", "m-alexa", "p-alexa-logc4"}));
  ASSERT_EQ(instance.user_edit("inputModel", number(2)), kOfxStatOK);
  // The old format belongs to the other model, so the new model's first one replaces it.
  EXPECT_EQ(ids(instance), (Texts{"v-arri", "m-amira", "p-amira-logc3"}));
  expect_selector(instance, "inputFormat", {"Deselect", "LogC3 Amira"}, 1, true);

  json s = rendered(instance);
  EXPECT_EQ(s["input"]["space"], "camera");
  EXPECT_EQ(s["input"]["camera"]["enabled"], true);
  EXPECT_EQ(s["input"]["camera"]["profile"]["id"], "p-amira-logc3");
  // The profile record is found although its file is missing: the path is filled in and is_exist
  // alone tells the difference.
  EXPECT_EQ(s["input"]["camera"]["profile"]["local_path"], "LUTs/camera/p-amira-logc3.clut");
  EXPECT_EQ(s["input"]["camera"]["profile"]["is_exist"], false);  // no file
  // The chosen format switches compression off, with or without a file.
  EXPECT_EQ(s["film"]["compression_enabled"], false);

  ASSERT_EQ(instance.user_edit("inputModel", number(1)), kOfxStatOK);
  s = rendered(instance);
  // Returning to the model picks its first format again, not p-alexa-logc4 from the earlier edit.
  EXPECT_EQ(s["input"]["camera"]["profile"]["id"], "p-alexa-logc3");
  EXPECT_EQ(s["input"]["camera"]["profile"]["is_exist"], true);
  EXPECT_EQ(s["input"]["camera"]["profile"]["storage_dir_path"], container());

  // "Deselect" empties the vendor, and with it the model and the format.
  ASSERT_EQ(instance.user_edit("inputVendor", number(0)), kOfxStatOK);
  EXPECT_EQ(ids(instance), (Texts{"", "", ""}));
  expect_selector(instance, "inputVendor", {"Select...", "ARRI", "Blackmagic Design"}, 0, true);
  expect_selector(instance, "inputModel", {"Select..."}, 0, false);
  expect_selector(instance, "inputFormat", {"Select..."}, 0, false);
  s = rendered(instance);
  EXPECT_EQ(s["input"]["camera"]["profile"]["is_exist"], false);
  // The source is still the camera; with no format left, compression comes back.
  EXPECT_EQ(s["film"]["compression_enabled"], true);
}

// "Deselect" on the model alone keeps the vendor and empties the model and the format; with no
// model, the format selector offers nothing and is disabled.
TEST_F(InputPage, DeselectingTheModelLeavesTheFormatDisabledAndEmpty) {
  add_arri_and_blackmagic();
  auto& instance = make(camera_source());
  ASSERT_EQ(instance.user_edit("inputVendor", number(1)), kOfxStatOK);
  ASSERT_EQ(ids(instance), (Texts{"v-arri", "m-alexa", "p-alexa-logc3"}));
  ASSERT_EQ(instance.user_edit("inputModel", number(0)), kOfxStatOK);
  EXPECT_EQ(ids(instance), (Texts{"v-arri", "", ""}));
  expect_selector(instance, "inputVendor", {"Deselect", "ARRI", "Blackmagic Design"}, 1, true);
  // Still enabled, since the vendor still offers models; only its first entry changes back.
  expect_selector(instance, "inputModel", {"Select...", "ALEXA Mini", "AMIRA"}, 0, true);
  expect_selector(instance, "inputFormat", {"Select..."}, 0, false);
}

TEST_F(InputPage, EntriesSharingACaptionResolveToTheOneChosen) {
  // Both vendors read Cine and both models of v-second read Studio, so a lookup by caption would
  // stop at the first. p-d hangs on m-first and p-a on v-first, which leaves p-b and p-c for the
  // chosen model.
  add_cameras({{"v-first", "A", "Cine", ""}, {"v-second", "B", "Cine", ""}},
              {{"m-first", "A", "Studio", "", {}, "v-second"}, {"m-second", "B", "Studio", "", {}, "v-second"}},
              {{"p-a", "Log", "v-first", "m-x", "f-a"},
               {"p-b", "Log", "v-second", "m-second", "f-b"},
               {"p-c", "Log", "v-second", "m-second", "f-c"},
               {"p-d", "Log", "v-second", "m-first", "f-d"}});
  auto& instance = make(camera_source());
  expect_selector(instance, "inputVendor", {"Select...", "Cine", "Cine"}, 0, true);
  // Index 2 must give v-second; a search for "Cine" would give v-first.
  ASSERT_EQ(instance.user_edit("inputVendor", number(2)), kOfxStatOK);
  EXPECT_EQ(instance.value("inputVendorId").s, "v-second");
  expect_selector(instance, "inputVendor", {"Deselect", "Cine", "Cine"}, 2, true);
  ASSERT_EQ(instance.user_edit("inputModel", number(2)), kOfxStatOK);
  EXPECT_EQ(instance.value("inputModelId").s, "m-second");
  // The two formats of the model share their caption; the storage decides their order.
  const auto formats = camera_->get_model_profiles("v-second", "m-second", -1);
  ASSERT_EQ(formats.size(), 2u);
  // Entry 0 is "Deselect", so selector index 2 is formats[1].
  ASSERT_EQ(instance.user_edit("inputFormat", number(2)), kOfxStatOK);
  EXPECT_EQ(instance.value("inputFormatId").s, formats[1].id);
  ASSERT_EQ(instance.user_edit("inputFormat", number(1)), kOfxStatOK);
  EXPECT_EQ(instance.value("inputFormatId").s, formats[0].id);
  expect_selector(instance, "inputFormat", {"Deselect", "Log", "Log"}, 1, true);
}

TEST_F(InputPage, AnEmptyStorageOffersTheDownloadUntilProfilesArrive) {
  auto& instance = make(camera_source());
  expect_selector(instance, "inputVendor", {"Select..."}, 0, true);
  expect_selector(instance, "inputModel", {"Select..."}, 0, false);
  expect_selector(instance, "inputFormat", {"Select..."}, 0, false);
  EXPECT_EQ(param_of(instance, "cameraDownloadButton")["secret"], false);

  // Added after the instance was built, so its lists are stale until the button makes them reload.
  add_arri_and_blackmagic();
  // StockSync is not in this bundle: the launch fails, then every page reloads its lists.
  ASSERT_EQ(instance.changed("cameraDownloadButton", ChangeReason::user_edited), kOfxStatOK);
  EXPECT_EQ(messages(kOfxMessageError).size(), 1u);
  expect_selector(instance, "inputVendor", {"Select...", "ARRI", "Blackmagic Design"}, 0, true);
  EXPECT_EQ(param_of(instance, "cameraDownloadButton")["secret"], true);
}

TEST_F(InputPage, ASavedSelectionIsShownAndAnotherSourceClearsTheSelectors) {
  add_arri_and_blackmagic();
  // Only the ids are stored. The instance must find the indexes from them: p-alexa-logc4 is the
  // second format, so index 2.
  auto& instance = make(camera_source("v-arri", "m-alexa", "p-alexa-logc4"));
  expect_selector(instance, "inputVendor", {"Deselect", "ARRI", "Blackmagic Design"}, 1, true);
  expect_selector(instance, "inputModel", {"Deselect", "ALEXA Mini", "AMIRA"}, 1, true);
  expect_selector(instance, "inputFormat", {"Deselect", "LogC3", "LogC4"}, 2, true);
  EXPECT_EQ(updated()["film"]["compression_enabled"], false);

  ASSERT_EQ(instance.user_edit("inputSource", text("rec_2020_g22")), kOfxStatOK);
  // All three selectors are cleared and disabled under another source, the vendor too.
  for (const char* name : {"inputVendor", "inputModel", "inputFormat"})
    EXPECT_EQ(param_of(instance, name)["options"], json(Texts{"Select..."})) << name;
  for (const char* name : {"inputVendor", "inputModel", "inputFormat"})
    EXPECT_EQ(param_of(instance, name)["enabled"], false) << name;
  EXPECT_EQ(param_of(instance, "cameraDownloadButton")["secret"], true);
  // The ids outlive the cleared selectors, so the saved selection is not lost.
  EXPECT_EQ(ids(instance), (Texts{"v-arri", "m-alexa", "p-alexa-logc4"}));
  const json s = rendered(instance);
  EXPECT_EQ(s["input"]["space"], "rec_2020_g22");
  EXPECT_EQ(s["film"]["compression_enabled"], true);
}

TEST_F(InputPage, OnlyUserEditsCascade) {
  add_arri_and_blackmagic();
  auto& instance = make(camera_source());
  // The index is stored first, then the change is reported by hand with each reason. A user edit
  // to 1 would have chosen ARRI and filled all three ids, as in the cascade test.
  instance.set("inputVendor", number(1));
  for (const auto reason : {ChangeReason::plugin_edited, ChangeReason::time})
    ASSERT_EQ(instance.changed("inputVendor", reason), kOfxStatOK);
  EXPECT_EQ(ids(instance), (Texts{"", "", ""}));
}

TEST_F(InputPage, EachFormatIsLookedUpOnceUntilTheProfilesReload) {
  add_arri_and_blackmagic();
  auto& instance = make(camera_source("v-arri", "m-alexa", "p-alexa-logc3"));
  const json first = updated()["input"]["camera"];
  EXPECT_EQ(first["profile"]["local_path"], "LUTs/camera/p-alexa-logc3.clut");
  EXPECT_EQ(first["profile"]["is_exist"], true);

  // Its file goes away: the frames keep what the lookup found.
  fs::rename(fs::path(container()) / "LUTs/camera/p-alexa-logc3.clut", fs::path(container()) / "LUTs/camera/moved");
  // Frame 1 equals the first result in full, is_exist included, although the file is gone: a frame
  // does not go to the disk for a format already looked up.
  EXPECT_EQ(rendered(instance, 1)["input"]["camera"], first);

  // An unknown format keeps the camera as it was, also once the storage has it.
  instance.set("inputFormatId", text("p-new"));
  json s = rendered(instance, 2);
  // The id follows the parameter at once, while the path stays from the last successful lookup.
  EXPECT_EQ(s["input"]["camera"]["profile"]["id"], "p-new");
  EXPECT_EQ(s["input"]["camera"]["profile"]["local_path"], first["profile"]["local_path"]);  // as it was
  store_camera({"p-new", "New", "v-arri", "m-alexa", "f-new", true});
  // A failed lookup is remembered too: storing p-new does not help until the profiles reload.
  EXPECT_EQ(rendered(instance, 3)["input"]["camera"]["profile"]["local_path"], first["profile"]["local_path"]);

  // After "Check Profiles" the lookups start afresh.
  ASSERT_EQ(instance.changed("updateButton", ChangeReason::user_edited), kOfxStatOK);
  s = rendered(instance, 4);
  // The same id now resolves, since the reload dropped the remembered failure.
  EXPECT_EQ(s["input"]["camera"]["profile"]["local_path"], "LUTs/camera/p-new.clut");
  EXPECT_EQ(s["input"]["camera"]["profile"]["is_exist"], true);
  instance.set("inputFormatId", text("p-alexa-logc3"));
  // The earlier success is dropped as well: the file was moved away, and this lookup sees it.
  EXPECT_EQ(rendered(instance, 5)["input"]["camera"]["profile"]["is_exist"], false);
}

TEST_F(InputPage, DisableAllToolsSwitchesDefringeOffAndKeepsTheSelection) {
  add_arri_and_blackmagic();
  StoredValues stored = camera_source("v-arri", "m-alexa", "p-alexa-logc3");
  // Switched on first, or the false below would only show the default.
  stored["inputEnabled"].value = flag(true);
  auto& instance = make(stored);
  ASSERT_EQ(instance.changed("allDisableButton", ChangeReason::user_edited), kOfxStatOK);
  EXPECT_EQ(instance.value("inputEnabled"), flag(false));
  EXPECT_EQ(changed_state("allDisableButton")["input"]["ca_reduction"]["enabled"], false);
  // The button leaves the camera choice alone: source, vendor, model and format are no tool
  // switches.
  EXPECT_EQ(ids(instance), (Texts{"v-arri", "m-alexa", "p-alexa-logc3"}));
  EXPECT_EQ(instance.value("inputSource").s, "camera");
}

}  // namespace
}  // namespace lumidrex::ofx::test
