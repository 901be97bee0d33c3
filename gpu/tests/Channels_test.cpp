/*
 * Checks splitting an RGBA image into one float buffer per channel and merging the buffers back,
 * with a scale, an on/off mask and a curve for the channels. GPU results are compared with a
 * Python reference that gets its query as JSON, and directly with pixel values where nothing is
 * resampled. A splitter has no channels until process() has run; its holder then goes to the
 * merger, which writes into a destination texture. Channel buffers are copied into a readable one
 * before the host looks at them.
 */
#include <CL/cl.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "FilterFixture.h"
#include "lumidrex/gpu/ChannelsKernel.h"

namespace lumidrex {
namespace {

using nlohmann::json;

// A device-only channel copied into a readable buffer.
std::vector<float> read_channel(const void* queue, const std::shared_ptr<MemoryHolder>& channel) {
  const auto readable = MemoryHolder::Make(queue, channel->get_length());
  auto src = static_cast<cl_mem>(const_cast<void*>(channel->get_memory()));
  auto dst = static_cast<cl_mem>(readable->get_memory());
  auto q = static_cast<cl_command_queue>(const_cast<void*>(queue));
  EXPECT_EQ(clEnqueueCopyBuffer(q, src, dst, 0, 0, channel->get_length(), 0, nullptr, nullptr), CL_SUCCESS);
  // The copy is only queued, so the host has to wait for it before reading the buffer.
  EXPECT_EQ(clFinish(q), CL_SUCCESS);
  std::vector<float> out(channel->get_length() / sizeof(float));
  EXPECT_FALSE(readable->get_bytes(out.data(), channel->get_length()));
  return out;
}

// Nests the pixels as [row][column][channel], the shape in which the merged reference is indexed
// later.
json image_json(const cv::Mat& m) {
  json rows = json::array();
  for (int y = 0; y < m.rows; ++y) {
    json row = json::array();
    for (int x = 0; x < m.cols; ++x) {
      const auto& p = m.at<cv::Vec4f>(y, x);
      row.push_back({p[0], p[1], p[2], p[3]});
    }
    rows.push_back(row);
  }
  return rows;
}

// With side false the flags go out as zero whatever t.enabled holds, so the reference sees a
// transform with no channel switched on.
json transform_json(const ChannelsTransform& t, bool side) {
  json j;
  j["type"] = static_cast<int>(t.type);
  j["direction"] = static_cast<int>(t.direction);
  for (arma::uword i = 0; i < 4; ++i) {
    j["slope"].push_back(t.slope(i));
    j["offset"].push_back(t.offset(i));
    j["flags"].push_back(side ? t.enabled[i] : 0u);
  }
  return j;
}

json reference(const json& query) {
  int code = -1;
  const auto out = test::run_capture({test::python(), std::string(LUMIDREX_TEST_SOURCE_DIR) + "/channels_reference.py"},
                                     query.dump(), &code);
  // A non-fatal check, as gtest's ASSERT macros cannot be used in a function that returns a value.
  // The script's output is shown on failure.
  EXPECT_EQ(code, 0) << out;
  return json::parse(out);
}

TEST(ChannelsDesc, ChannelSizesAndTransformReversal) {
  ChannelsDesc d{1920, 1080, {}};
  d.scale[0] = {0.5f, 0.5f};
  d.scale[1] = {0.0f, 1.0f};
  EXPECT_EQ(d.channel_width(0), 960u);
  EXPECT_EQ(d.channel_height(0), 540u);
  EXPECT_EQ(d.channel_width(1), 0u);
  EXPECT_EQ(d.channel_width(2), 1920u);
  EXPECT_THROW((void)d.channel_width(4), std::out_of_range);

  // A default transform has no direction and reversing it changes nothing; Forward and Inverse
  // swap.
  ChannelsTransform t;
  EXPECT_EQ(t.reversed().direction, QVRT_None);
  t.direction = QVRT_Forward;
  EXPECT_EQ(t.reversed().direction, QVRT_Inverse);
  t.direction = QVRT_Inverse;
  EXPECT_EQ(t.reversed().direction, QVRT_Forward);
}

class Channels : public test::FilterFixture {};

TEST_F(Channels, HolderAllocatesEnabledNonEmptyChannels) {
  ChannelsDesc d{1920, 1080, {}};
  d.scale[0] = {0.5f, 0.5f};
  d.scale[2] = {1.0f, 0.0f};  // no rows: no buffer
  const auto holder = ChannelsHolder::Make(queue, d, {true, false, true, true});
  ASSERT_TRUE(holder->get_channel(0));
  EXPECT_EQ(holder->get_channel(0)->get_length(), 2073600u);
  EXPECT_EQ(holder->get_width(0), 960u);
  EXPECT_EQ(holder->get_height(0), 540u);
  EXPECT_FALSE(holder->get_channel(1)) << "mask bit clear";
  EXPECT_FALSE(holder->get_channel(2)) << "zero size";
  ASSERT_TRUE(holder->get_channel(3));
  EXPECT_EQ(holder->get_channel(3)->get_length(), 1920u * 1080u * 4u);
  EXPECT_EQ(holder->get_scale(0).horizontal, 0.5f);
  EXPECT_EQ(holder->get_desc().width, 1920u);
  // size() counts slots, not buffers: it is 4 although only channels 0 and 3 are allocated.
  EXPECT_EQ(holder->size(), 4u);
  EXPECT_THROW(holder->get_channel(-1), std::out_of_range);
  EXPECT_THROW((void)holder->get_height(4), std::out_of_range);
}

TEST_F(Channels, SplitAndMergeMatchNumpy) {
  const cv::Mat image = random_image(13, 9, 21, 0.05f, 1.0f);
  const cv::Mat target = random_image(13, 9, 22, 0.05f, 1.0f);
  ChannelsTransform t;
  t.type = QVRT_pow_linear;
  t.slope = math::float4{1.f, 1.f, 1.f, 2.f};
  t.enabled = {0, 0, 0, 1};
  t.direction = QVRT_Forward;
  // For the 13 x 9 image, channel 1 is halved to a size that is not whole, while channel 3 shrinks
  // across and grows down, so the two axes are scaled independently.
  const std::array<ChannelsDesc::Scale, 4> scales = {{{1.f, 1.f}, {0.5f, 0.5f}, {1.f, 1.f}, {0.7f, 1.4f}}};
  ChannelsInput split(queue, upload(image), t, scales, {true, true, false, true}, true);
  EXPECT_FALSE(split.get_channels());
  split.process();
  const auto holder = split.get_channels();
  ASSERT_TRUE(holder);
  EXPECT_FALSE(holder->get_channel(2));

  json query{{"mode", "split"}, {"image", image_json(image)}, {"transform", transform_json(t, true)}};
  // The sizes are taken from the holder, so the rounding of 13 * 0.5 = 6.5 is not worked out a
  // second time.
  for (int i = 0; i < 4; ++i) query["channels"].push_back({{"w", holder->get_width(i)}, {"h", holder->get_height(i)}});
  const json expected = reference(query);
  json merged_channels = json::array();
  for (int i = 0; i < 4; ++i) {
    if (!holder->get_channel(i)) {
      // A null keeps the position in the list equal to the channel number.
      merged_channels.push_back(nullptr);
      continue;
    }
    const auto got = read_channel(queue, holder->get_channel(i));
    const auto& want = expected[static_cast<std::size_t>(i)];
    ASSERT_EQ(got.size(), want.size()) << i;
    for (std::size_t k = 0; k < got.size(); ++k) ASSERT_NEAR(got[k], want[k].get<double>(), 1e-5) << i << " " << k;
    // The merge reference gets the GPU's own split data, so small differences in the split do not
    // count against the merge.
    merged_channels.push_back({{"w", holder->get_width(i)}, {"h", holder->get_height(i)}, {"data", got}});
  }

  // Merge with the curve undone; channel 2 has no buffer and keeps the target's values.
  const auto destination = upload(target);
  ChannelsOutput merge(queue, destination, holder, t.reversed(), true);
  merge.process();
  const json want = reference(
      {{"mode", "merge"}, {"image", image_json(target)}, {"transform", transform_json(t.reversed(), true)},
       {"channels", merged_channels}});
  const cv::Mat got = download(destination);
  for (int y = 0; y < got.rows; ++y)
    for (int x = 0; x < got.cols; ++x)
      for (int c = 0; c < 4; ++c)
        ASSERT_NEAR(got.at<cv::Vec4f>(y, x)[c], want[y][x][c].get<double>(), 1e-5) << x << "," << y << " c" << c;
  // Full-size channels come back as they went in.
  for (int y = 0; y < got.rows; ++y)
    for (int x = 0; x < got.cols; ++x) {
      // Channel 0 is full size and has no curve, so it must survive the round trip exactly, unlike
      // channel 1, which loses detail when halved.
      EXPECT_EQ(got.at<cv::Vec4f>(y, x)[0], image.at<cv::Vec4f>(y, x)[0]);
      EXPECT_EQ(got.at<cv::Vec4f>(y, x)[2], target.at<cv::Vec4f>(y, x)[2]);
    }
}

TEST_F(Channels, SideFlagsAndHolderReuse) {
  const cv::Mat image = random_image(8, 6, 5, 0.1f, 1.0f);
  const auto source = upload(image);
  ChannelsTransform t;
  t.type = QVRT_log_linear;
  t.slope = math::float4{2.f, 2.f, 2.f, 2.f};
  t.offset = math::float4{1.f, 1.f, 1.f, 1.f};
  t.enabled = {1, 1, 1, 1};
  t.direction = QVRT_Forward;
  t.split = false;  // the flags count on the merge side only
  ChannelsInput split(queue, source, t, {}, {true, true, true, true}, true);
  split.process();
  const auto holder = split.get_channels();
  // Element 7 of a channel 8 wide is column 7 of row 0. With t.split false the curve is skipped
  // here, so the value is exact although the flags are set.
  EXPECT_EQ(read_channel(queue, holder->get_channel(1))[7], image.at<cv::Vec4f>(0, 7)[1]);

  const auto destination = blank(8, 6);
  ChannelsOutput merge(queue, destination, holder, t, true);
  merge.set_source(source);  // ignored
  EXPECT_FALSE(merge.get_source());
  merge.process();
  const float v = image.at<cv::Vec4f>(2, 3)[0];
  // The curve runs on this side: v * slope - offset is the exponent of 2, so a value of 0.5 gives
  // 2^(0.5 * 2 - 1) = 1.
  EXPECT_NEAR(download(destination).at<cv::Vec4f>(2, 3)[0], std::exp2(v * 2.f - 1.f), 1e-5);

  split.set_destination(destination);  // ignored
  EXPECT_FALSE(split.get_destination());
  split.set_source(upload(random_image(8, 6, 6)));
  EXPECT_EQ(split.get_channels(), holder) << "same size keeps the holder";
  split.set_source(upload(random_image(9, 6, 6)));
  // A new width no longer fits the old holder, so it is dropped and none is available until
  // process() builds another.
  EXPECT_FALSE(split.get_channels());
  split.process();
  EXPECT_EQ(split.get_channels()->get_width(0), 9u);
}

}  // namespace
}  // namespace lumidrex
