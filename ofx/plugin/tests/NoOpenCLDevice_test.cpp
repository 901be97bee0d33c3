// EmulsionFx on a machine without an OpenCL driver, in a host process of its own (the device
// list is made once per process): the loader is pointed at an empty folder of drivers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "lumidrex/ofx/api/ImageEffect.h"
#include "lumidrex/ofx/api/Message.h"
#include "lumidrex/ofxhost/Image.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex::ofx::test {
namespace {

namespace fs = std::filesystem;

// The render fails with an error status and tells the host, and the log, that no device was
// found and which driver to install; loading, describing and creating the instance still work.
TEST(NoOpenCLDevice, TheRenderFailsAndNamesADriverToInstall) {
  const fs::path dir = lumidrex::test::make_temp_dir("no-opencl");
  fs::create_directories(dir / "vendors");
  const fs::path in = dir / "in.tif", out = dir / "out.tif", report = dir / "report.json", log = dir / "log.txt";
  ofxhost::write_image(ofxhost::HostImage(16, 12, 0.25f), in);
  const pid_t host = lumidrex::test::spawn(
      {OFXHOST_PROGRAM, EMULSIONFX_BUNDLE, "-i", in.string(), "-o", out.string(), "-r", report.string()},
      {"OCL_ICD_VENDORS=" + (dir / "vendors").string(), "OFX_PLUGIN_LOGFILE=" + log.string(),
       "LUMIDREX_USER_LOCAL=" + (dir / "local").string()});
  EXPECT_EQ(lumidrex::test::wait_exit(host), 1);  // one failed action, no crash

  const std::string message =
      "No OpenCL device was found. Install an OpenCL driver (on Debian: pocl-opencl-icd, or your GPU vendor's "
      "driver) and restart the host.";
  std::ifstream report_file(report);
  const auto records = nlohmann::json::parse(report_file);
  int renders = 0;
  for (const auto& action : records["actions"]) {
    const int status = action["status"];
    if (action["action"] == kOfxImageEffectActionRender) {
      ++renders;
      EXPECT_EQ(status, kOfxStatFailed);
    } else {
      EXPECT_TRUE(status == kOfxStatOK || status == kOfxStatReplyDefault) << action;
    }
  }
  EXPECT_EQ(renders, 1);
  ASSERT_EQ(records["messages"].size(), 1u) << records["messages"];
  EXPECT_EQ(records["messages"][0]["type"], kOfxMessageError);
  EXPECT_EQ(records["messages"][0]["text"], message);
  std::ifstream log_file(log);
  const std::string log_text{std::istreambuf_iterator<char>(log_file), std::istreambuf_iterator<char>()};
  EXPECT_NE(log_text.find(" *** Plugin::render error:  " + message), std::string::npos) << log_text;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace lumidrex::ofx::test
