// A frame through EmulsionFx against the same frame through the still renderer
// (examples/lumidrex_still: the film pipeline on its own), given the State the plug-in rendered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "PageFixture.h"
#include "lumidrex/ofxhost/Image.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex::ofx::test {
namespace {

namespace fs = std::filesystem;

class StillRender : public PageFixture {
 protected:
  void TearDown() override {
    PageFixture::TearDown();
    fs::remove_all(dir);
  }

  // The state document of the last frame the plug-in reported.
  std::optional<json> reported_state() const {
    std::optional<json> state;
    for (const auto& m : host_->messages())
      if (m.id == "frame-state") state = json::parse(m.text)["state"];
    return state;
  }

  // The source through lumidrex_still with the state document; its 16-bit output as floats.
  HostImage still(const HostImage& source, const json& state, const std::string& name) const {
    const fs::path in = dir / (name + "-in.tif"), look = dir / (name + ".lxpreset"), out = dir / (name + "-out.png");
    write_image(source, in);
    std::ofstream(look) << state.dump(4);
    int code = -1;
    const std::string output = lumidrex::test::run_capture({LUMIDREX_STILL, in.string(), look.string(), out.string()},
                                                           {}, &code);
    EXPECT_EQ(code, 0) << output;
    return code == 0 ? read_image(out) : HostImage();
  }

  fs::path dir = lumidrex::test::make_temp_dir("still-render");
};

// The default look without the grain, which moves from frame to frame, at full float precision,
// as the still renderer works: each path's frame, limited to 0..1, equals the still's 16-bit
// frame within its rounding.
TEST_F(StillRender, BothTransferPathsGiveTheStillRenderersFrame) {
  auto& instance = make();
  ASSERT_EQ(instance.user_edit("grainEnabled", flag(false)), kOfxStatOK);
  ASSERT_EQ(instance.user_edit("precisionComputation", text("normal")), kOfxStatOK);
  HostImage source(41, 27);
  std::mt19937 rng(23);
  std::uniform_real_distribution<float> d(0.0f, 1.0f);
  for (std::size_t i = 0; i < source.pixels.size(); ++i) source.pixels[i] = i % 4 == 3 ? 1.0f : d(rng);
  instance.set_input(source);

  for (const bool opencl : {false, true}) {
    SCOPED_TRACE(opencl ? "host queue" : "host memory");
    host_->clear_records();
    RenderRequest request;
    request.opencl = opencl;
    const auto result = instance.render(request);
    ASSERT_EQ(result.status, kOfxStatOK);
    EXPECT_EQ(result.used_opencl, opencl);
    const auto state = reported_state();
    ASSERT_TRUE(state) << "no frame reported";
    const HostImage expected = still(source, *state, opencl ? "queue" : "memory");
    ASSERT_EQ(expected.width, source.width);
    ASSERT_EQ(expected.height, source.height);

    float changed = 0;
    for (std::size_t i = 0; i < source.pixels.size(); ++i) {
      const float got = std::clamp(result.output.pixels[i], 0.0f, 1.0f);
      ASSERT_NEAR(got, expected.pixels[i], 0.6f / 65535 + 1e-6f) << "value " << i;
      changed = std::max(changed, std::fabs(result.output.pixels[i] - source.pixels[i]));
    }
    EXPECT_GT(changed, 0.02f);  // the look changed the frame
  }
  EXPECT_TRUE(messages(kOfxMessageError).empty());
}

}  // namespace
}  // namespace lumidrex::ofx::test
