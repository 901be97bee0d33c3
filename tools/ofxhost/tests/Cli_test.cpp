/*
 * Runs the built ofxhost program as a separate process on the test plug-in and checks its exit
 * status and the files it writes. The render test makes its input and judges its output with a
 * Python script, once in host memory and once through OpenCL. The other tests cover values read
 * from JSON files and the status for bad arguments. Files go to a temporary directory, which a
 * test removes at its end.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "GainFixture.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex::ofxhost::test {
namespace {

using nlohmann::json;

const std::string kReference = std::string(LUMIDREX_TEST_SOURCE_DIR) + "/gain_reference.py";

json read_json(const std::filesystem::path& path) {
  std::ifstream in(path);
  return json::parse(in);
}

// The parameter is true for the OpenCL run and false for the one in host memory.
class Program : public ::testing::TestWithParam<bool> {};

TEST_P(Program, RendersAFileAndDescribesThePlugin) {
  const auto dir = lumidrex::test::make_temp_dir("ofxhost-cli");
  const auto in = (dir / "in.tif").string(), out = (dir / "out.tif").string();
  lumidrex::test::run_capture({lumidrex::test::python(), kReference, "make", in});

  // Short and long forms of the edit option are mixed on purpose of coverage: both must add to the
  // same list.
  std::vector<std::string> args = {OFXHOST_PROGRAM, gain_bundle().string(), "--set", "gain=0.5", "-e",
                                   "invert=true", "--input", in, "--output", out, "--describe", "--json",
                                   (dir / "description.json").string(), "--report", (dir / "report.json").string()};
  if (GetParam()) args.push_back("--opencl");
  // An assertion, since the checks below read files that a failed run may not have written.
  ASSERT_EQ(lumidrex::test::wait_exit(lumidrex::test::spawn(args)), 0);

  // The script gets the same gain and inversion as the program, 0.5 and 1, and prints the
  // difference as a number.
  const auto difference = lumidrex::test::run_capture({lumidrex::test::python(), kReference, "check", in, out, "0.5", "1"});
  EXPECT_LT(std::stod(difference), 1e-6) << difference;

  const json description = read_json(dir / "description.json");
  EXPECT_EQ(description["plugin"]["identifier"], "org.lumidrex.test.gain");
  bool found = false;
  for (const auto& p : description["instance"]["params"])
    if (p["name"] == "gain") found = p["value"] == 0.5;
  EXPECT_TRUE(found);

  bool rendered = false;
  const json report = read_json(dir / "report.json");
  for (const auto& a : report["actions"])
    if (a["action"] == kOfxImageEffectActionRender) rendered = a["status"] == kOfxStatOK;
  EXPECT_TRUE(rendered);
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(HostMemoryAndOpenCL, Program, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenCL" : "HostMemory"; });

TEST(ProgramFiles, StoredValuesAndEditsComeFromFiles) {
  const auto dir = lumidrex::test::make_temp_dir("ofxhost-cli");
  // The gain is stored as keys alone and the note as a plain value, which covers both forms of an
  // entry.
  std::ofstream(dir / "stored.json") << R"({"gain": {"keys": {"0": 1, "10": 3}}, "note": "saved"})";
  std::ofstream(dir / "edits.json") << R"({"invert": true, "centre": [0.5, -0.25]})";
  ASSERT_EQ(lumidrex::test::wait_exit(lumidrex::test::spawn(
                {OFXHOST_PROGRAM, gain_bundle().string(), "--stored-file", (dir / "stored.json").string(), "--stored",
                 "mode=fast", "--set-file", (dir / "edits.json").string(), "--time", "5", "--describe", "--json",
                 (dir / "description.json").string()})),
            0);
  std::map<std::string, json> values;
  const json description = read_json(dir / "description.json");
  for (const auto& p : description["instance"]["params"])
    if (p.contains("value")) values[p["name"]] = p["value"];
  EXPECT_EQ(values["gain"], 2.0);  // halfway between the stored keys
  EXPECT_EQ(values["note"], "saved");
  EXPECT_EQ(values["mode"], "fast");
  EXPECT_EQ(values["invert"], true);
  EXPECT_EQ(values["centre"], json::array({0.5, -0.25}));
  std::filesystem::remove_all(dir);
}

// The three runs fail at different points: while parsing, while opening the bundle and while
// looking up a parameter. The last must end as an exception, because an edit that is merely
// counted as failed would give status 1.
TEST(ProgramUsage, WrongArgumentsEndWithStatus2) {
  EXPECT_EQ(lumidrex::test::wait_exit(lumidrex::test::spawn({OFXHOST_PROGRAM})), 2);
  EXPECT_EQ(lumidrex::test::wait_exit(lumidrex::test::spawn({OFXHOST_PROGRAM, "/nonexistent.ofx.bundle"})), 2);
  EXPECT_EQ(lumidrex::test::wait_exit(
                lumidrex::test::spawn({OFXHOST_PROGRAM, gain_bundle().string(), "--set", "nothing=1"})),
            2);
}

}  // namespace
}  // namespace lumidrex::ofxhost::test
