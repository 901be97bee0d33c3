// Processes sharing one OpenCL cache folder, as the plug-in and CubeForge do.

#include <gtest/gtest.h>

#include <regex>

#include "../src/opencl/BinaryFile.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/gpu/opencl/Program.h"
#include "lumidrex/testing/ProgramFixture.h"

namespace lumidrex {
namespace {

// The counts start at -1, so output that could not be parsed never matches an expected 0 or 1.
struct ClientReport {
  int source_builds = -1, binary_loads = -1, stored = -1;
};

// Runs the client to its end and reads the counts from its output. A bad exit code is recorded as
// a failure, but the caller still gets a report.
ClientReport run_client(const std::filesystem::path& dir) {
  int code = -1;
  const auto out = test::run_capture({PROGRAM_CLIENT_PATH, dir.string()}, {}, &code);
  EXPECT_EQ(code, 0) << out;
  std::smatch m;
  ClientReport r;
  if (std::regex_search(out, m, std::regex("source_builds=(\\d+) binary_loads=(\\d+) stored=(\\d+)"))) {
    r.source_builds = std::stoi(m[1]);
    r.binary_loads = std::stoi(m[2]);
    r.stored = std::stoi(m[3]);
  }
  return r;
}

class ProgramProcesses : public test::QueueFixture {
 protected:
  // The name is worked out in this process from the embedded source and the fixture's device, so
  // the client has to pick the same device for the file to be found.
  std::filesystem::path expected_file(const std::filesystem::path& dir) {
    std::string text;
    opencl::embedded_program_source(text);
    return dir / opencl::program_binary_name(opencl::Context(queue), text);
  }
};

TEST_F(ProgramProcesses, FirstProcessStoresSecondLoads) {
  const auto dir = test::make_temp_dir("opencl-cache");
  const auto file = expected_file(dir);
  const auto first = run_client(dir);
  EXPECT_EQ(first.source_builds, 1);
  EXPECT_EQ(first.binary_loads, 0);
  EXPECT_EQ(first.stored, 1);
  ASSERT_TRUE(std::filesystem::is_regular_file(file));

  // A new process has no program in memory, so only the file on disk can spare it the build.
  const auto second = run_client(dir);
  EXPECT_EQ(second.source_builds, 0);
  EXPECT_EQ(second.binary_loads, 1);
  EXPECT_EQ(second.stored, 0);
}

TEST_F(ProgramProcesses, TwoProcessesStartedAtOnceBothSucceed) {
  const auto dir = test::make_temp_dir("opencl-cache");
  // spawn does not wait, so the two runs can overlap. Either may build or load, hence only exit
  // codes and the folder are checked.
  const auto a = test::spawn({PROGRAM_CLIENT_PATH, dir.string()});
  const auto b = test::spawn({PROGRAM_CLIENT_PATH, dir.string()});
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_EQ(test::wait_exit(a), 0);
  EXPECT_EQ(test::wait_exit(b), 0);
  // One whole file, no temporary left behind.
  const auto file = expected_file(dir);
  const auto content = read_file(file);
  ASSERT_TRUE(content.has_value());
  // Pieces of two writers mixed in one file would fail this check.
  EXPECT_TRUE(opencl::impl::decode_binary_file(*content, opencl::impl::driver_key(opencl::Context(queue))));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  EXPECT_EQ(run_client(dir).binary_loads, 1);
}

// A host may hand over queues of one context that spans several devices: each device runs the
// kernels of the program built for it, whichever of its queues came first.
TEST(ProgramDevices, EveryDeviceOfOneContextRunsItsOwnKernels) {
  const auto dir = test::make_temp_dir("opencl-cache");
  int code = -1;
  const auto out = test::run_capture({TWO_DEVICE_CLIENT_PATH, dir.string()}, {}, &code);
  ASSERT_EQ(code, 0) << out;
  // Comes after the check of the exit code, so a crashed client is not taken for a machine with
  // one device.
  if (out.find("devices=2") == std::string::npos) GTEST_SKIP() << "no platform with two devices: " << out;
  EXPECT_NE(out.find("first=ok second=ok"), std::string::npos) << out;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lumidrex
