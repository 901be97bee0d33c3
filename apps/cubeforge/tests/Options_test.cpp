/*
 * Checks how parse_options turns a command line into an Options value, from an empty one through
 * the plug-in's full call to malformed input. The tests hand their arguments to a shared helper,
 * which puts the program name in front, builds the argv array and checks that parsing leaves its
 * order alone.
 */
#include "lumidrex/cubeforge/Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumidrex::cubeforge {
namespace {

Options parse(std::vector<std::string> args) {
  args.insert(args.begin(), "CubeForge");
  std::vector<char*> argv;
  // These pointers lead into the strings of args, so args must not grow or be reordered from here
  // on.
  for (auto& a : args) argv.push_back(a.data());
  const std::vector<char*> before = argv;
  const Options options = parse_options(static_cast<int>(argv.size()), argv.data());
  // Compares addresses, not text, so even two equal arguments changing places would show.
  EXPECT_EQ(argv, before);  // the caller's vector is not permuted
  return options;
}

TEST(Options, Defaults) {
  const Options o = parse({});
  EXPECT_EQ(o.title, "Lumidrex Profiles Downloader");
  EXPECT_EQ(o.container, "com.lumidrex.film_zenn.v7");
  EXPECT_EQ(o.state_file, "");
  EXPECT_EQ(o.gpu_lib_path, "");
  EXPECT_EQ(o.installation_path, "");
  EXPECT_FALSE(o.scale_mode_off);
}

TEST(Options, TheCommandLineOfThePlugIn) {
  // The empty string counts as the value of --gpu-lib-path; were it skipped, --installation-path
  // would be swallowed as that value and the folder check below would fail.
  const Options o = parse({"-c", "com.example.c", "--title", "Lumidrex CubeForge", "--gpu-lib-path", "",
                           "--installation-path", "/opt/EmulsionFx.ofx.bundle", "--profile-state-file",
                           "/tmp/c_1_abc.lxpreset", "--scale-mode-off"});
  EXPECT_EQ(o.container, "com.example.c");
  EXPECT_EQ(o.title, "Lumidrex CubeForge");
  EXPECT_EQ(o.gpu_lib_path, "");
  EXPECT_EQ(o.installation_path, "/opt/EmulsionFx.ofx.bundle");
  EXPECT_EQ(o.state_file, "/tmp/c_1_abc.lxpreset");
  EXPECT_TRUE(o.scale_mode_off);
}

TEST(Options, ShortFormsAttachedValuesAndLaterValuesWin) {
  // Repeats count across spellings: --container=x gives way to the later -c y.
  const Options o = parse({"-tOne", "-s", "a.lxpreset", "--container=x", "-p", "/lib", "-i/inst", "-s", "b.lxpreset",
                           "-c", "y"});
  EXPECT_EQ(o.title, "One");
  EXPECT_EQ(o.state_file, "b.lxpreset");
  EXPECT_EQ(o.container, "y");
  EXPECT_EQ(o.gpu_lib_path, "/lib");
  EXPECT_EQ(o.installation_path, "/inst");
}

TEST(Options, UnknownOptionsStrayArgumentsAndMissingValuesAreIgnored) {
  // Parsing goes on past "stray" and -x, so the -s after them still takes state.json.
  const Options o = parse({"stray", "--unknown", "-x", "-s", "state.json", "--verbose=3", "other", "-S",
                           "--installation-path"});
  EXPECT_EQ(o.state_file, "state.json");
  EXPECT_EQ(o.installation_path, "");  // its value is missing
  EXPECT_FALSE(o.scale_mode_off);
  // --scale-mode-off has no short form; a second parse starts afresh.
  EXPECT_EQ(parse({"-i", "/b"}).installation_path, "/b");
  // A flag given a value it does not take is ignored, not switched on.
  EXPECT_FALSE(parse({"--scale-mode-off=1"}).scale_mode_off);
}

}  // namespace
}  // namespace lumidrex::cubeforge
