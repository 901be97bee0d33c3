/*
 * Checks that a State survives the trip to a JSON state file and back, against a container on disk
 * that holds one film, two print profiles and one camera. Saving writes a copy whose profile
 * references were resolved first; loading reads the document, takes the input space from a list
 * and then resolves film, print and camera in that order. A failure in the reading leaves the
 * target state untouched, while a failed profile lookup ends the load with the earlier steps
 * already applied. The space switches and the transform registry are global, so the fixture sets
 * them before each test and puts them back afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "lumidrex/film/StreamInputPlugin.h"
#include "lumidrex/state/ColorSpaceList.h"
#include "lumidrex/state/PipelineSettings.h"
#include "lumidrex/state/State.h"
#include "lumidrex/state/StateJson.h"
#include "lumidrex/state/TransformRegistry.h"
#include "lumidrex/testing/ContainerFixture.h"

namespace lumidrex {
namespace {

using json = nlohmann::ordered_json;

// Gives each test a filled container and the matching input space list. The profile infos kept
// here hold the paths that resolved references are compared with.
class StateFileTest : public test::ContainerTest {
 protected:
  void SetUp() override {
    // The base goes first because the container user it provides is needed by the add calls below.
    ContainerTest::SetUp();
    // CubeForge's list: mode 0 with the extended spaces and the camera entry.
    set_extended_input_spaces_enabled(true);
    // Built after the switch is set: a list made while a switch is off lacks those entries even
    // when the switch comes back on later, as the camera-less list in InputSpaceComesFromTheList
    // shows.
    spaces = std::make_shared<processor::video::StreamInputPlugin>();
    film = add_film(*user, "kodak-vision3-250d");
    p1 = add_print(*user, "p1-fuji-3513", "Fuji 3513");
    p2 = add_print(*user, "p2-kodak-2383", "Kodak 2383");
    camera = add_camera(*user, "arri-alexa-logc3");
    // Registers the print storage's profiles as transforms, so it has to follow both add_print
    // calls. A print added later needs another call before the registry can find it.
    add_print_profiles(*user);
    ASSERT_EQ(transform_registry().size(), 5u);
  }
  void TearDown() override {
    // Both the switch and the registry outlive the fixture, and a leftover value would reach
    // whichever test runs next.
    set_extended_input_spaces_enabled(false);
    transform_registry().add_builtin_transforms();
    ContainerTest::TearDown();
  }

  // Returns the text even when saving failed. The check is an EXPECT because gtest's ASSERT macros
  // return without a value and do not compile in a function that returns a string.
  std::string saved(const State& state) {
    std::ostringstream out;
    const auto error = state.save_state(out, *user);
    EXPECT_FALSE(error) << error.message();
    return out.str();
  }

  // Loads with the fixture's full list. A test that needs another list, or none, calls load_state
  // itself.
  Error load(const std::string& text, State& state) {
    std::istringstream in(text);
    return state.load_state(in, *user, spaces);
  }

  std::string container() const { return user->get_container_dir(); }

  // Passes the text to an external Python checker and returns the first line it prints, which is
  // "ok" for a good file.
  std::string run_checker(const std::string& text) {
    const auto file = root / "state.lxpreset";
    // Binary mode keeps the bytes as they were saved. The temporary stream closes at the end of
    // this statement, so the file is complete before the checker opens it.
    std::ofstream(file, std::ios::binary) << text;
    int code = -1;
    const auto out = test::run_capture({test::python(), STATE_JSON_CHECKER, file.string()}, {}, &code);
    return out.substr(0, out.find('\n'));
  }

  // Shared by load and the tests; the camera entry in it is what makes the camera step run.
  std::shared_ptr<processor::video::StreamInputPlugin> spaces;
  common::profile::ProfileInfo film, p1, p2;
  camera::ProfileInfo camera;
};

// A look that names a film, a print profile and a camera input.
State full_state(const processor::StreamInput& spaces) {
  State state;
  state.film.profile.id = "kodak-vision3-250d";
  state.print_options.enabled = true;
  state.print_options.print_media.profile.id = "p1-fuji-3513";
  state.input.space = spaces.space_at(static_cast<std::size_t>(spaces.index_of_id("camera")));
  // Resolving a camera input space turns this on, so a false that is still there afterwards shows
  // that the camera step did not run.
  state.input.camera.enabled = false;
  state.input.camera.profile.id = "arri-alexa-logc3";
  state.grain_options.enabled = true;
  return state;
}

// Rebuilds the expected file by hand, resolving a copy and writing it, and asks for identical
// text. It then spot-checks the parsed values, so that an error shared by both routes would still
// show.
TEST_F(StateFileTest, SavedFileIsTheStateFileOfTheResolvedCopy) {
  const State state = full_state(*spaces);
  const std::string text = saved(state);

  // save_state leaves its argument alone.
  EXPECT_EQ(state.film.profile.local_path, "");
  EXPECT_EQ(state.film.profile.storage_dir_path, "");
  EXPECT_FALSE(state.input.camera.enabled);

  State resolved(state);
  // Resolving works without a space list here, whereas load_state refuses a null one.
  ASSERT_FALSE(resolved.resolve_profiles(*user, nullptr));
  std::ostringstream expected;
  write_state_document(expected, resolved);
  EXPECT_EQ(text, expected.str());
  EXPECT_EQ(run_checker(text), "ok");

  const auto j = json::parse(text);
  // The document has "state" as its single top-level key.
  ASSERT_EQ(j.size(), 1u);
  const auto& profile = j["state"]["film"]["profile"];
  EXPECT_EQ(profile["local_path"], film.local_path);
  EXPECT_EQ(profile["storage_dir_path"], container());
  EXPECT_EQ(profile["cache_dir_path"], container() + "/LUTs/film/cache");
  EXPECT_EQ(profile["is_exist"], true);
  EXPECT_EQ(j["state"]["print_options"]["print_media"]["profile"]["local_path"], p1.local_path);
  EXPECT_EQ(j["state"]["input"]["camera"]["enabled"], true);
  EXPECT_EQ(j["state"]["input"]["camera"]["profile"]["local_path"], camera.local_path);
  // A camera that resolves switches film compression off; with an unknown camera or an ordinary
  // colour space it stays on.
  EXPECT_EQ(j["state"]["film"]["compression_enabled"], false);
}

// Saving does not report a film that is missing from the storage. The film's two folders are still
// filled in, its id and path stay as given, and the print step is skipped, which the kept
// compensate_paper proves.
TEST_F(StateFileTest, UnknownFilmStillWritesACompleteFileWithoutTheLaterSteps) {
  State state;
  state.film.profile.id = "not-in-storage";
  state.film.profile.local_path = "/LUTs/film/old.mlut";
  state.print_options.enabled = false;
  state.film.compensate_paper = true;  // the print step would take "linear"'s false
  const std::string text = saved(state);
  EXPECT_EQ(run_checker(text), "ok");

  const auto j = json::parse(text)["state"];
  EXPECT_EQ(j["film"]["profile"]["id"], "not-in-storage");
  EXPECT_EQ(j["film"]["profile"]["local_path"], "/LUTs/film/old.mlut");
  EXPECT_EQ(j["film"]["profile"]["storage_dir_path"], container());
  EXPECT_EQ(j["film"]["profile"]["cache_dir_path"], container() + "/LUTs/film/cache");
  EXPECT_EQ(j["film"]["compensate_paper"], true);

  // Apart from those two folders (and their hashes) it is the default document.
  const auto golden = json::parse(std::ifstream(std::string(LUMIDREX_TESTING_DIR) +
                                                "/data/default_state.json"));
  // The golden file holds the default state. The values set above are removed from both sides
  // before the comparison, so any other difference is a change in the defaults or in the set of
  // keys.
  auto expected = golden["state"];
  State plain;
  plain.film.profile.id = "not-in-storage";
  plain.film.profile.local_path = "/LUTs/film/old.mlut";
  plain.print_options.enabled = false;
  plain.film.compensate_paper = true;
  plain.film.profile.storage_dir_path = container();
  plain.film.profile.cache_dir_path = container() + "/LUTs/film/cache";
  std::ostringstream plain_text;
  write_state_document(plain_text, plain);
  // Compares the raw text, so number formatting and layout count as well as values.
  EXPECT_EQ(text, plain_text.str());
  auto got = j;
  for (const char* key : {"id", "id_hash", "local_path", "path_hash", "cache_dir_path", "cache_dir_hash",
                          "storage_dir_path", "storage_dir_hash"}) {
    // The hashes go together with the strings they belong to, since a changed id or path brings a
    // changed hash.
    got["film"]["profile"].erase(key);
    expected["film"]["profile"].erase(key);
  }
  got["film"].erase("compensate_paper");
  expected["film"].erase("compensate_paper");
  got["print_options"].erase("enabled");
  expected["print_options"].erase("enabled");
  // ordered_json keeps its keys in insertion order and compares them in that order, so a reordered
  // key fails here too.
  EXPECT_EQ(got, expected);
}

// The full round trip: each of the three references must come back with its id, the hash of that
// id, its path, the container folder and its own cache folder.
TEST_F(StateFileTest, SavedAndLoadedStateResolvesFilmPrintAndCamera) {
  const std::string text = saved(full_state(*spaces));

  State loaded;
  const auto error = load(text, loaded);
  ASSERT_FALSE(error) << error.message();

  const auto& f = loaded.film.profile;
  EXPECT_EQ(f.id, film.id);
  EXPECT_EQ(f.id_hash, fnv1a64(film.id));
  EXPECT_EQ(f.local_path, film.local_path);
  EXPECT_EQ(f.storage_dir_path, container());
  EXPECT_EQ(f.cache_dir_path, container() + "/LUTs/film/cache");
  EXPECT_TRUE(f.is_exist);

  const auto& m = loaded.print_options.print_media.profile;
  EXPECT_EQ(m.id, p1.id);
  EXPECT_EQ(m.id_hash, fnv1a64(p1.id));
  EXPECT_EQ(m.local_path, p1.local_path);
  EXPECT_EQ(m.storage_dir_path, container());
  EXPECT_EQ(m.cache_dir_path, container() + "/LUTs/print/cache");
  EXPECT_TRUE(m.is_exist);
  // These three flags are set by the print step for a profile that has a file: compensate_paper
  // on, the film's normalize and the Cineon print space off.
  EXPECT_TRUE(loaded.film.compensate_paper);
  EXPECT_FALSE(loaded.film.profile.normalize);
  EXPECT_FALSE(loaded.print_options.cineon_print_space);

  const auto& c = loaded.input.camera;
  EXPECT_TRUE(c.enabled);
  EXPECT_EQ(c.profile.id, camera.id);
  EXPECT_EQ(c.profile.id_hash, fnv1a64(camera.id));
  EXPECT_EQ(c.profile.local_path, camera.local_path);
  EXPECT_EQ(c.profile.storage_dir_path, container());
  EXPECT_EQ(c.profile.cache_dir_path, container() + "/LUTs/camera/cache");
  EXPECT_TRUE(c.profile.is_exist);
  EXPECT_FALSE(loaded.film.compression_enabled);

  // Type and name belong to the list's entry, not to the file.
  EXPECT_EQ(loaded.input.space.type, QVRT_Camera);
  EXPECT_EQ(loaded.input.space.id, "camera");
  EXPECT_EQ(loaded.input.space.name, "Choose Camera");
  EXPECT_TRUE(loaded.grain_options.enabled);
}

TEST_F(StateFileTest, PrintMediaCases) {
  // p2's file goes away after the registry was built: the entry still names it.
  std::filesystem::remove(container() + p2.local_path);
  // One row per outcome of the print step. A disabled print keeps the stale reference but takes
  // linear's flags, whatever its id. A built-in clears the reference and sets its own flags. A
  // profile with a path gets a new reference, and is_exist is true even though the file is gone.
  // An unknown id, such as "nothing", only turns is_exist from true to false: path, folders, hash
  // 42 and all three flags stay as read, and the load still succeeds.
  struct Case {
    const char* name;
    bool enabled;
    const char* id;
    bool is_exist;
    std::string local_path, storage_dir, cache_dir;
    std::uint64_t id_hash;
    bool compensate_paper, normalize, cineon;  // expected flags
  };
  const std::string print_cache = container() + "/LUTs/print/cache";
  // The file holds the flags compensate true, normalize true, cineon true and a stale reference.
  const std::vector<Case> cases = {
      {"disabled", false, "p1-fuji-3513", true, "/stale.mlut", "/stale", "/stale-cache", 42,
       false, true, false},
      {"disabled, unknown id", false, "nothing", true, "/stale.mlut", "/stale", "/stale-cache", 42,
       false, true, false},
      {"built-in function", true, "cineon:film-log", false, "", "", "", fnv1a64(""), true, false, true},
      {"built-in linear", true, "linear", false, "", "", "", 0xcbf29ce484222325ULL, false, true, false},
      {"missing file", true, "p2-kodak-2383", true, p2.local_path, container(), print_cache, fnv1a64("p2-kodak-2383"),
       true, false, false},
      {"unknown", true, "nothing", false, "/stale.mlut", "/stale", "/stale-cache", 42, true, true,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    State state;
    state.print_options.enabled = c.enabled;
    auto& media = state.print_options.print_media.profile;
    media.id = c.id;
    media.is_exist = true;
    media.local_path = "/stale.mlut";
    media.storage_dir_path = "/stale";
    media.cache_dir_path = "/stale-cache";
    media.id_hash = 42;  // the file's hash stays unless the reference is rebuilt
    state.film.compensate_paper = true;
    state.film.profile.normalize = true;
    state.print_options.cineon_print_space = true;
    // Written as it stands, so that the load sees exactly these values.
    std::ostringstream text;
    // The film has to be a known one, because a failed film lookup would end the load before the
    // print step.
    state.film.profile.id = film.id;
    write_state_document(text, state);

    State loaded;
    const auto error = load(text.str(), loaded);
    ASSERT_FALSE(error) << error.message();
    const auto& m = loaded.print_options.print_media.profile;
    EXPECT_EQ(m.id, c.id);
    EXPECT_EQ(m.is_exist, c.is_exist);
    EXPECT_EQ(m.local_path, c.local_path);
    EXPECT_EQ(m.storage_dir_path, c.storage_dir);
    EXPECT_EQ(m.cache_dir_path, c.cache_dir);
    EXPECT_EQ(m.id_hash, c.id_hash);
    EXPECT_EQ(loaded.film.compensate_paper, c.compensate_paper);
    EXPECT_EQ(loaded.film.profile.normalize, c.normalize);
    EXPECT_EQ(loaded.print_options.cineon_print_space, c.cineon);
  }
}

// A print profile without a file is resolved like a built-in transform, with its own flags.
TEST_F(StateFileTest, PrintProfileWithoutPathBecomesADefaultReference) {
  // The third argument is the path, left empty here. The profile is in the registry but has no
  // file to point to.
  auto no_path = test::ContainerTest::lut_record("p0-no-path", "No Path", "");
  ASSERT_FALSE(user->get_print_storage()->update_profile(no_path, false));
  add_print_profiles(*user);
  ASSERT_EQ(transform_registry().find("p0-no-path")->path, "");

  State state;
  state.print_options.enabled = true;
  auto& media = state.print_options.print_media.profile;
  media.local_path = "/stale.mlut";
  media.storage_dir_path = "/stale";
  media.cache_dir_path = "/stale-cache";
  media.is_exist = true;
  // Set against the default, so that the true expected below can only come from a rebuilt
  // reference.
  media.normalize = false;
  state.film.profile.normalize = true;
  state.print_options.cineon_print_space = true;
  ASSERT_FALSE(state.resolve_print_media("p0-no-path", *user));
  EXPECT_EQ(media.id, "p0-no-path");
  // The id is kept but the hash is not computed from it, unlike for a profile with a file.
  EXPECT_EQ(media.id_hash, fnv1a64(""));
  EXPECT_EQ(media.local_path, "");
  EXPECT_EQ(media.storage_dir_path, "");
  EXPECT_EQ(media.cache_dir_path, "");
  EXPECT_FALSE(media.is_exist);
  EXPECT_TRUE(media.normalize);
  EXPECT_TRUE(state.film.compensate_paper);
  // The flags match those of a file-backed print such as p1, not those of linear, which leaves
  // normalize on.
  EXPECT_FALSE(state.film.profile.normalize);
  EXPECT_FALSE(state.print_options.cineon_print_space);
}

// The film is resolved first, so its failure leaves the print and camera references exactly as
// read. The document itself has been applied by then: the loaded state carries the file's values
// although an error is returned.
TEST_F(StateFileTest, MissingFilmEndsTheLoadWithTheStorageError) {
  State state = full_state(*spaces);
  state.film.profile.id = "not-in-storage";
  state.print_options.print_media.profile.local_path = "/as-read.mlut";
  state.input.camera.profile.local_path = "/as-read.clut";
  state.film.profile.id_hash = 41;
  state.print_options.print_media.profile.id_hash = 42;
  state.input.camera.profile.id_hash = 43;
  std::ostringstream text;
  write_state_document(text, state);

  State loaded;
  const auto error = load(text.str(), loaded);
  EXPECT_EQ(error.value(), 602);
  EXPECT_EQ(error.message(), "Film profile has not been found...");
  EXPECT_EQ(loaded.film.profile.id, "not-in-storage");
  // The folder is set even though the lookup failed.
  EXPECT_EQ(loaded.film.profile.storage_dir_path, container());
  EXPECT_EQ(loaded.print_options.print_media.profile.local_path, "/as-read.mlut");
  EXPECT_EQ(loaded.input.camera.profile.local_path, "/as-read.clut");
  EXPECT_FALSE(loaded.input.camera.enabled);
  // The hashes as the file holds them.
  EXPECT_EQ(loaded.film.profile.id_hash, 41u);
  EXPECT_EQ(loaded.print_options.print_media.profile.id_hash, 42u);
  EXPECT_EQ(loaded.input.camera.profile.id_hash, 43u);
}

// The camera comes last, so its failure keeps the resolved film and print. Its container folder is
// filled in, but film compression stays on because only a camera that was found turns it off.
TEST_F(StateFileTest, UnknownCameraFailsAfterFilmAndPrintWereResolved) {
  State state = full_state(*spaces);
  state.input.camera.profile.id = "not-a-camera";
  std::ostringstream text;
  write_state_document(text, state);

  State loaded;
  const auto error = load(text.str(), loaded);
  EXPECT_EQ(error.value(), 602);
  EXPECT_EQ(error.message(), "Camera profile has not been found...");
  EXPECT_EQ(loaded.film.profile.local_path, film.local_path);
  EXPECT_EQ(loaded.print_options.print_media.profile.local_path, p1.local_path);
  EXPECT_EQ(loaded.input.camera.profile.storage_dir_path, container());
  EXPECT_TRUE(loaded.film.compression_enabled);
}

// A record whose file is missing is no error for film or camera, unlike an unknown id: resolving
// succeeds and only is_exist reports it. The camera input is switched on all the same.
TEST_F(StateFileTest, MissingOrEscapingFilesAreNotFound) {
  // Files gone after the storages were opened, and a record pointing outside the LUTs folder.
  std::filesystem::remove(container() + film.local_path);
  std::filesystem::remove(container() + camera.local_path);
  State state = full_state(*spaces);
  State loaded = state;
  ASSERT_FALSE(loaded.resolve_profiles(*user, spaces));
  EXPECT_FALSE(loaded.film.profile.is_exist);
  EXPECT_FALSE(loaded.input.camera.profile.is_exist);
  EXPECT_TRUE(loaded.input.camera.enabled);

  write_file(container() + "/outside.mlut");
  auto escaping = test::ContainerTest::lut_record("escaping", "Escaping", "/outside.mlut");
  ASSERT_FALSE(user->get_film_storage()->update_profile(escaping, false));
  // Starts inside the film folder, but the two parent steps cancel "film" and "LUTs", which leaves
  // /outside.mlut in the container's root.
  auto dotted = test::ContainerTest::lut_record("dotted", "Dotted", "/LUTs/film/../../outside.mlut");
  ASSERT_FALSE(user->get_film_storage()->update_profile(dotted, false));
  for (const char* id : {"escaping", "dotted"}) {
    State s;
    ASSERT_FALSE(s.resolve_film_profile(id, *user));
    EXPECT_FALSE(s.film.profile.is_exist) << id;
    // The file is really there, so the false above comes from where it lies and not from its
    // absence.
    EXPECT_TRUE(std::filesystem::exists(s.film.profile.full_path())) << id;
  }
}

// Numbers outside what the controls give are fitted as the file loads: an output opacity that
// is NaN takes its default, one past its range the range's end, and a film breath of period and
// length 46341 the period slider's end.
TEST_F(StateFileTest, NumbersOutsideTheirRangesAreFittedAsTheFileLoads) {
  const json document = json::parse(saved(full_state(*spaces)));
  for (const auto& [number, opacity] : {std::pair<std::string, float>{"NaN", 100}, {"1e30", 100}, {"-1e30", 0}}) {
    json edited = document;
    // JSON has no NaN and the library would write one as null, so a marker string goes in first.
    // After the dump its three characters, quotes included, are replaced by the bare number.
    edited["state"]["output"]["opacity"]["value"] = "@";
    edited["state"]["film_breath"]["period"] = 46341;
    edited["state"]["film_breath"]["length"] = 46341;
    std::string text = edited.dump(4);
    text.replace(text.find("\"@\""), 3, number);
    State state;
    const Error error = load(text, state);
    EXPECT_FALSE(error) << error.message();
    EXPECT_EQ(state.output.opacity.value, opacity) << number;
    EXPECT_EQ(state.film_breath.period, 120);
    EXPECT_EQ(state.film_breath.length, 120);
  }
}

// The file's id alone picks the entry, and name, type and the rest are copied from the list. An id
// the list does not have falls back to rec_709_g22 without an error.
TEST_F(StateFileTest, InputSpaceComesFromTheList) {
  struct Case {
    std::string file_id;
    std::string expected_id;
  };
  for (const Case& c : {Case{"cineon_log", "cineon_log"}, Case{"no-such-space", "rec_709_g22"},
                        Case{"rec_2020_g22", "rec_2020_g22"}}) {
    State state;
    state.film.profile.id = film.id;
    state.input.space.id = c.file_id;
    state.input.space.name = "from the file";
    state.input.space.type = QVRT_Camera;  // the type is the list's, not the file's
    state.input.space.expandable = 0;
    std::ostringstream text;
    write_state_document(text, state);

    State loaded;
    ASSERT_FALSE(load(text.str(), loaded));
    const auto& expected = spaces->space_at(static_cast<std::size_t>(spaces->index_of_id(c.expected_id)));
    EXPECT_EQ(loaded.input.space.id, c.expected_id);
    EXPECT_EQ(loaded.input.space.name, expected.name);
    EXPECT_EQ(loaded.input.space.type, QVRT_ColorSpace);
    EXPECT_EQ(loaded.input.space.expandable, expected.expandable);
    EXPECT_EQ(loaded.input.space.transform_lut.forward.data, expected.transform_lut.forward.data);
    EXPECT_EQ(loaded.input.space.transform_lut.is_identity, expected.transform_lut.is_identity);
    EXPECT_TRUE(loaded.film.compression_enabled);
  }

  // A list without the camera entry turns a camera file into Rec.709 and skips the camera.
  set_camera_profiles_enabled(false);
  // The switch is off only while this list is built and comes back on at once, since it is global.
  // The text loaded below still names the camera, as it is made with the fixture's list.
  auto no_cameras = std::make_shared<processor::video::StreamInputPlugin>();
  set_camera_profiles_enabled(true);
  State loaded;
  std::istringstream in(saved(full_state(*spaces)));
  ASSERT_FALSE(loaded.load_state(in, *user, no_cameras));
  EXPECT_EQ(loaded.input.space.id, "rec_709_g22");
  EXPECT_EQ(loaded.input.space.type, QVRT_ColorSpace);
}

TEST_F(StateFileTest, ReadFailuresAndAMissingListAreErrors) {
  State state;
  state.grain_options.enabled = true;
  std::istringstream text(saved(State{}));
  // The list is checked before the stream is read, so the grain setting made above survives.
  const auto missing = state.load_state(text, *user, nullptr);
  EXPECT_EQ(missing.value(), 400);
  EXPECT_EQ(missing.message(), "Lumidrex error: No input colour-space list to load the state file with");
  EXPECT_TRUE(state.grain_options.enabled);  // nothing was read

  State empty;
  const auto error = load("", empty);
  EXPECT_EQ(error.value(), 400);
  EXPECT_EQ(error.message(), "Lumidrex error: The state file is not JSON: The document is empty. (at byte 0)");

  auto j = json::parse(saved(State{}));
  // A number is not taken for a boolean, not even 1.
  j["state"]["enabled"] = 1;
  const auto wrong = load(j.dump(4), empty);
  EXPECT_EQ(wrong.value(), 400);
  EXPECT_EQ(wrong.message(), "Lumidrex error: The state file's \"state.enabled\" must be a boolean");

  // Trailing spaces are valid JSON, so size is the only thing wrong here: 16 * 1024 * 1024 =
  // 16777216 spaces already reach the limit and the document in front goes past it.
  const auto large = load(saved(State{}) + std::string(16 * 1024 * 1024, ' '), empty);
  EXPECT_EQ(large.value(), 400);
  EXPECT_EQ(large.message(), "Lumidrex error: The state file is larger than 16777216 bytes");
}

// A file that fails part-way changes nothing: the records read before the bad key are not
// applied. The message names the key and the JSON type it must hold.
TEST_F(StateFileTest, AFileThatFailsPartWayLeavesTheStateAsItWas) {
  State state = full_state(*spaces);
  state.grain_options.amount.value = 0.25f;
  state.bloom_options.enabled = true;
  const auto document = [](const State& s) {
    std::ostringstream out;
    write_state_document(out, s);
    return out.str();
  };
  // Comparing written documents covers every value that a state file holds, without naming them
  // one by one.
  const std::string before = document(state);

  auto j = json::parse(saved(State{}));
  // This edit and the next two are acceptable values that differ from the state's own. If the load
  // applied records as it read them, they would show in the final comparison.
  j["state"]["enabled"] = false;
  j["state"]["film"]["iso_index"] = 2.0;
  j["state"]["print_options"]["exposure"] = -1.5;
  j["state"]["bloom_options"]["mask_view"]["level"] = "high";
  const auto error = load(j.dump(4), state);
  EXPECT_EQ(error.value(), 400);
  EXPECT_EQ(error.message(),
            "Lumidrex error: The state file's \"state.bloom_options.mask_view.level\" must be a number");
  EXPECT_EQ(document(state), before);
}

// On Linux /dev/full opens normally and fails each write for lack of space. Output may wait in the
// stream's buffer, so save_state can notice the failure only once the data reaches the device.
TEST_F(StateFileTest, FailedWritesAre400) {
  {
    std::ofstream full("/dev/full", std::ios::binary);
    ASSERT_TRUE(full.is_open());
    const auto error = State{}.save_state(full, *user);
    EXPECT_EQ(error.value(), 400);
  }
  {
    std::ofstream full("/dev/full", std::ios::binary);
    // With these flags the stream throws instead of just setting its state. The failure must still
    // come back as an Error with a message, and no exception may leave save_state.
    full.exceptions(std::ios::badbit | std::ios::failbit);
    const auto error = State{}.save_state(full, *user);
    EXPECT_EQ(error.value(), 400);
    EXPECT_FALSE(error.message().empty());
  }
}

}  // namespace
}  // namespace lumidrex
