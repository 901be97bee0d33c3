/*
 * Checks separable blurs in two stages: weight functions run on the host against fixed counts and
 * scales, then the kernels run on the device against OpenCV. A weight function gets a channel and
 * user data, fills a vector with taps and returns the resolution scale for that channel; an empty
 * vector leaves the channel out. The kernels turn these vectors into a row and a column pass.
 * Several device tests build their reference from the same weight functions, so they prove the
 * convolution and not the weights. User data travels as std::any, so a wrong type surfaces as
 * std::bad_any_cast.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <opencv2/imgproc.hpp>

#include "FilterFixture.h"
#include "lumidrex/gpu/BlurWeights.h"
#include "lumidrex/gpu/GaussianBlur.h"
#include "lumidrex/gpu/OpticalResolution.h"

namespace lumidrex {
namespace {

// Tap count and resolution scale that gaussian_weights gives for one radius.
struct Counted {
  std::size_t count;
  float scale;
};

Counted gaussian_count(float radius, float accuracy = 0.001f) {
  std::vector<float> w;
  // Channel 0 is asked for, so the radius sits in slot 0 of the four radii.
  const float scale = gaussian_weights(0, w, std::any(GaussianBlurOptions{{radius, 0, 0, 0}, accuracy}));
  // Radius 0 gives no taps, and an empty sum of 0 would fail the check for 1.
  if (!w.empty()) {
    EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0f), 1.0f, 1e-5f) << radius;
  }
  return {w.size(), scale};
}

TEST(BlurWeights, GaussianCountsAndScales) {
  // Radii up to 17 run at full size. Larger ones halve the resolution until the reduced radius
  // fits: 17.01 becomes 8.505 after one halving, 40 becomes 20 and then 10, and so takes the 23
  // taps of radius 10.
  const struct {
    float radius;
    std::size_t count;
    float scale;
  } cases[] = {{2.f, 7, 1.f},  {10.f, 23, 1.f},    {17.f, 39, 1.f}, {17.01f, 23, 0.5f},
               {40.f, 23, 0.25f}, {0.5f, 7, 1.f}, {0.f, 0, 1.f}};
  for (const auto& c : cases) {
    const auto got = gaussian_count(c.radius);
    EXPECT_EQ(got.count, c.count) << c.radius;
    EXPECT_EQ(got.scale, c.scale) << c.radius;
  }
  std::vector<float> w;
  // Missing user data is no error: scale 1 and no taps. User data of a wrong type throws, as the
  // last check shows.
  EXPECT_EQ(gaussian_weights(0, w, std::nullopt), 1.0f);
  EXPECT_TRUE(w.empty());
  EXPECT_THROW(gaussian_weights(0, w, std::any(5)), std::bad_any_cast);
}

TEST(BlurWeights, QuadraticKernel) {
  std::vector<float> w;
  // Radius 0 gives a single weight of 1, a plain copy, where the Gaussian gives no taps at all.
  make_quadratic_weights(0.f, w);
  EXPECT_EQ(w, std::vector<float>{1.0f});
  make_quadratic_weights(2.f, w);
  ASSERT_EQ(w.size(), 15u);
  // Radius 2 has seven taps on either side of the centre, but those beyond distance 2 are zero, so
  // 5 of the 15 count.
  for (int d = -7; d <= 7; ++d) EXPECT_EQ(w[static_cast<std::size_t>(d + 7)] > 0.f, std::abs(d) <= 2) << d;
  EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0f), 1.0f, 1e-6f);
  // Normalising divides both taps by the same sum, so their ratio still shows the raw values. One
  // step out of radius 2 costs (1 / 2) squared = 0.25.
  EXPECT_FLOAT_EQ(w[7] / w[8], 1.3333334f / (1.3333334f - 0.25f));  // centre plateau of four thirds
  make_quadratic_weights(15.f, w);
  EXPECT_EQ(w.size(), 35u);
}

// Fixed asymmetric weights, so a shifted or truncated convolution shows.
const std::vector<float> kRow = {0.1f, 0.2f, 0.4f, 0.25f, 0.05f};
// Three taps against five in the row, so swapped passes would show too.
const std::vector<float> kColumn = {0.5f, 0.3f, 0.2f};

// Serves both passes. The user data must be present and hold an int: 0 selects the given taps, and
// a positive number asks for that many generated ones.
float fixed_weights(const std::vector<float>& taps, int channel, std::vector<float>& w,
                    const std::optional<std::any>& user_data) {
  // Clearing comes before the early return, so channel 3 ends with an empty vector even if the
  // caller's held weights.
  w.clear();
  const auto wide = std::any_cast<int>(*user_data);
  if (channel == 3) return 1.0f;  // alpha keeps its values
  if (wide > 0) {
    w.assign(static_cast<std::size_t>(wide), 0.0f);
    // A sawtooth from 1 to 7, divided by its sum. With 31 taps the sum is 4 * 28 + 1 + 2 + 3 =
    // 118, so the first tap is 1/118 and the last 3/118, which keeps the kernel asymmetric.
    for (std::size_t i = 0; i < w.size(); ++i) w[i] = 1.0f + static_cast<float>(i % 7);
    const float sum = std::accumulate(w.begin(), w.end(), 0.0f);
    for (float& v : w) v /= sum;
  } else {
    w = taps;
  }
  return 1.0f;
}

class Convolution : public test::FilterFixture {
 protected:
  cv::Mat run(const cv::Mat& image, int edge_mode, int wide) {
    UnaryKernel::Options options;
    options.row_weights = [](int c, std::vector<float>& w, const std::optional<std::any>& u) {
      return fixed_weights(kRow, c, w, u);
    };
    options.column_weights = [](int c, std::vector<float>& w, const std::optional<std::any>& u) {
      return fixed_weights(kColumn, c, w, u);
    };
    // Stored as an int, the exact type that fixed_weights casts back to.
    options.user_data = wide;
    options.edge_mode = edge_mode;
    const auto source = upload(image);
    // The destination starts as a copy of the image, so an alpha channel the kernel skips still
    // holds the image's values.
    const auto destination = upload(image);
    UnaryKernel kernel(queue, source, destination, options, ChannelsTransform{}, true);
    kernel.process();
    return download(destination);
  }
};

TEST_F(Convolution, EqualsSepFilter2DInEveryEdgeMode) {
  const cv::Mat image = random_image(23, 17, 7, -0.5f, 2.0f);
  // Each device mode is paired with the OpenCV border it must equal. The wrap mode mirrors without
  // repeating the edge pixel, so index -1 reads pixel 1.
  const struct {
    int mode;
    int border;
    const char* name;
  } modes[] = {{QVRT_ADDRESS_CLAMP, cv::BORDER_REPLICATE, "clamp"},
               {QVRT_ADDRESS_WRAP, cv::BORDER_REFLECT_101, "mirror"},
               {QVRT_ADDRESS_BORDER, cv::BORDER_CONSTANT, "border"}};
  for (const auto& m : modes) {
    for (const int wide : {0, 31}) {  // 31 taps reach past the 23 x 17 image: several folds
      std::vector<float> row, column;
      fixed_weights(kRow, 0, row, wide);
      fixed_weights(kColumn, 0, column, wide);
      cv::Mat expected;
      // sepFilter2D does not reverse its taps, and Point(-1, -1) centres them, so with asymmetric
      // weights this also fixes the order in which the kernel applies them.
      cv::sepFilter2D(image, expected, CV_32F, cv::Mat(row), cv::Mat(column), cv::Point(-1, -1), 0.0, m.border);
      const cv::Mat got = run(image, m.mode, wide);
      std::vector<cv::Mat> e, g, in;
      cv::split(expected, e);
      cv::split(got, g);
      cv::split(image, in);
      for (int c = 0; c < 3; ++c) EXPECT_LE(cv::norm(e[c], g[c], cv::NORM_INF), 1e-5) << m.name << " " << wide << " channel " << c;
      EXPECT_EQ(cv::norm(in[3], g[3], cv::NORM_INF), 0.0) << "alpha has no weights and is left alone";
    }
  }
}

TEST_F(Convolution, GaussianBlurEqualsSepFilter2DAndLeavesZeroRadiiAlone) {
  const cv::Mat image = random_image(40, 31, 11);
  const auto source = upload(image);
  const auto destination = blank(40, 31);
  // Red and blue are blurred with different radii while green and alpha have radius 0, so one run
  // covers both treatments.
  GaussianBlur blur(queue, source, destination, math::float4{10.f, 0.f, 2.f, 0.f}, ChannelsTransform{},
                    QVRT_ADDRESS_CLAMP, 0.001f, true);
  EXPECT_EQ(blur.get_weight_count(0, true), 23);
  EXPECT_EQ(blur.get_weight_count(1, true), 0);
  blur.process();
  const cv::Mat got = download(destination);
  std::vector<cv::Mat> in, g;
  cv::split(image, in);
  cv::split(got, g);
  for (const auto& [c, radius] : {std::pair{0, 10.f}, std::pair{2, 2.f}}) {
    std::vector<float> w;
    // Weights are requested for channel 0, so the radius goes into slot 0 whichever image channel
    // is compared.
    gaussian_weights(0, w, std::any(GaussianBlurOptions{{radius, 0, 0, 0}, 0.001f}));
    cv::Mat expected;
    cv::sepFilter2D(in[c], expected, CV_32F, cv::Mat(w), cv::Mat(w), cv::Point(-1, -1), 0.0, cv::BORDER_REPLICATE);
    EXPECT_LE(cv::norm(expected, g[c], cv::NORM_INF), 1e-5) << c;
  }
  // Radius 0: no buffer, the destination keeps what it held.
  EXPECT_EQ(cv::norm(g[1], cv::NORM_INF), 0.0);
  EXPECT_EQ(cv::norm(g[3], cv::NORM_INF), 0.0);

  // In place: alpha (radius 0) stays the source's.
  GaussianBlur in_place(queue, source, source, 3.f, ChannelsTransform{}, QVRT_ADDRESS_CLAMP, 0.001f, true);
  in_place.process();
  std::vector<cv::Mat> p;
  cv::split(download(source), p);
  EXPECT_EQ(cv::norm(p[3], in[3], cv::NORM_INF), 0.0);
  // Red must have changed, or the alpha check above would also pass if nothing had run.
  EXPECT_GT(cv::norm(p[0], in[0], cv::NORM_INF), 0.01);
}

// Channels of one resolution are blurred together, four texels per work item over several
// work groups; a channel at another resolution sends every channel through its own buffers.
TEST_F(Convolution, WideFramesAndMixedResolutionsEqualSepFilter2D) {
  // 1030 is 257 groups of four texels and two left over, so the end of a row is covered as well.
  const cv::Mat image = random_image(1030, 37, 13);
  std::vector<cv::Mat> in;
  cv::split(image, in);
  // Radius 8 keeps the channels at one resolution; 20 is above 17 and moves channel 1 to half
  // size.
  for (const float second : {8.f, 20.f}) {
    const math::float4 radius{3.f, second, 0.f, 5.f};
    const auto destination = blank(1030, 37);
    GaussianBlur(queue, upload(image), destination, radius, ChannelsTransform{}, QVRT_ADDRESS_CLAMP, 0.001f, true)
        .process();
    std::vector<cv::Mat> g;
    cv::split(download(destination), g);
    for (const int c : {0, 1, 3}) {
      // Shrinking and merging back only approximates the full convolution, so this channel cannot
      // meet the 1e-5 limit. The others must still meet it.
      if (c == 1 && second > 17.f) continue;  // the half-resolution channel
      std::vector<float> w;
      gaussian_weights(0, w, std::any(GaussianBlurOptions{{radius(static_cast<arma::uword>(c)), 0, 0, 0}, 0.001f}));
      cv::Mat expected;
      cv::sepFilter2D(in[static_cast<std::size_t>(c)], expected, CV_32F, cv::Mat(w), cv::Mat(w), cv::Point(-1, -1),
                      0.0, cv::BORDER_REPLICATE);
      EXPECT_LE(cv::norm(expected, g[static_cast<std::size_t>(c)], cv::NORM_INF), 1e-5) << c << " " << second;
    }
    EXPECT_EQ(cv::norm(g[2], cv::NORM_INF), 0.0) << "radius 0 leaves the destination's channel";
  }
}

TEST_F(Convolution, LargeRadiusBlursAHalfResolutionCopy) {
  // A smooth picture, so the reduced copy and its bicubic merge stay close to a full Gaussian.
  cv::Mat image(64, 64, CV_32FC4);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) image.at<cv::Vec4f>(y, x) = {x < 32 ? 0.f : 1.f, y < 20 ? 1.f : 0.f, 0.5f, 1.f};
  const auto destination = blank(64, 64);
  GaussianBlur blur(queue, upload(image), destination, 20.f, ChannelsTransform{}, QVRT_ADDRESS_CLAMP, 0.001f, true);
  // 20 exceeds 17, so the copy is halved once in both directions and blurred there with radius 10.
  EXPECT_EQ(blur.get_scale(0).horizontal, 0.5f);
  EXPECT_EQ(blur.get_scale(0).vertical, 0.5f);
  blur.process();
  cv::Mat expected;
  // Sigma is half the radius, 10 for 20. Size(0, 0) lets OpenCV derive the tap count from it.
  cv::GaussianBlur(image, expected, cv::Size(0, 0), 10.0, 10.0, cv::BORDER_REPLICATE);
  const cv::Mat got = download(destination);
  std::vector<cv::Mat> e, g;
  cv::split(expected, e);
  cv::split(got, g);
  // The limit is 0.06 instead of 1e-5 because the blur ran on a reduced copy. Alpha is left out,
  // as a single radius does not apply to it.
  for (int c = 0; c < 3; ++c) EXPECT_LE(cv::norm(e[c], g[c], cv::NORM_INF), 0.06) << c;
}

TEST_F(Convolution, OpticalResolutionRadiusZeroKeepsTheChannel) {
  const cv::Mat image = random_image(19, 13, 3);
  const auto destination = blank(19, 13);
  OpticalResolution soft(queue, 2.f, ChannelsTransform{}, QVRT_ADDRESS_CLAMP, true);
  EXPECT_EQ(soft.get_weight_count(0, true), 15);
  // Alpha has one weight here, not none, so it is written to the blank destination. An empty
  // vector would leave it at zero.
  EXPECT_EQ(soft.get_weight_count(3, true), 1);
  // The textures are handed over at this call, so one object with its weights can serve several
  // pairs.
  soft.process(upload(image), destination);
  const cv::Mat got = download(destination);
  std::vector<float> w;
  make_quadratic_weights(2.f, w);
  cv::Mat expected;
  cv::sepFilter2D(image, expected, CV_32F, cv::Mat(w), cv::Mat(w), cv::Point(-1, -1), 0.0, cv::BORDER_REPLICATE);
  std::vector<cv::Mat> e, g, in;
  cv::split(expected, e);
  cv::split(got, g);
  cv::split(image, in);
  for (int c = 0; c < 3; ++c) EXPECT_LE(cv::norm(e[c], g[c], cv::NORM_INF), 1e-5) << c;
  EXPECT_LE(cv::norm(in[3], g[3], cv::NORM_INF), 1e-7) << "the single weight 1 copies alpha";
}

// The what() text of the failure that user data of another type gives.
template <class F>
std::string bad_any_cast_text(F&& f) {
  try {
    f();
  } catch (const std::bad_any_cast& e) {
    return e.what();
  }
  // A call that does not throw fails the comparison with this text. Exceptions of other types pass
  // through to the test.
  return "no exception";
}

TEST(BlurWeights, UserDataOfAnotherTypeFailsWithItsText) {
  std::vector<float> w;
  // The standard leaves the text of bad_any_cast to the library, so the exact spelling is pinned
  // here.
  EXPECT_EQ(bad_any_cast_text([&] { gaussian_weights(0, w, std::any(5)); }), "Bad any_cast");
  // The options of the Gaussian are a wrong type for this function, so the two kinds of user data
  // cannot be swapped.
  EXPECT_EQ(bad_any_cast_text([&] { deresolution_weights(1, w, std::any(GaussianBlurOptions{})); }), "Bad any_cast");
}

TEST_F(Convolution, WeightUpdatesAndFailures) {
  // Weights need no textures, so counts and scales can be read from a blur that has nothing to
  // work on.
  GaussianBlur blur(queue, nullptr, nullptr, 5.f, ChannelsTransform{}, QVRT_ADDRESS_CLAMP, 0.01f, true);
  blur.process();  // no textures: nothing happens
  // New radii rebuild the weights but keep the accuracy of 0.01, so the count is compared with one
  // made at 0.01, not at the helper's default.
  blur.set_radius(math::float4{0.f, 30.f, 0.f, 2.f});
  EXPECT_EQ(blur.get_weight_count(0, true), 0);
  EXPECT_EQ(blur.get_weight_count(1, false), gaussian_count(30.f, 0.01f).count) << "the accuracy is kept";
  // 30 exceeds 17 and one halving brings it to 15, hence the scale of 0.5.
  EXPECT_EQ(blur.get_scale(1).vertical, 0.5f);
  EXPECT_EQ(blur.get_weight_count(3, true), 7);
  EXPECT_THROW(blur.set_user_data(std::any(1.0)), std::bad_any_cast);
  EXPECT_EQ(bad_any_cast_text([&] { blur.set_user_data(std::any(1.0)); }), "Bad any_cast");
  // The same failure must reach the caller through the other kernel class, whose user data has
  // another type.
  OpticalResolution soft(queue, 1.f, ChannelsTransform{}, QVRT_ADDRESS_CLAMP, true);
  EXPECT_EQ(bad_any_cast_text([&] { soft.set_user_data(std::any(GaussianBlurOptions{})); }), "Bad any_cast");
}

}  // namespace
}  // namespace lumidrex
