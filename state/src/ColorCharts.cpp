#include "lumidrex/state/ColorCharts.h"

#include <cmath>
#include <limits>

namespace lumidrex::states {
namespace {

constexpr float unknown = std::numeric_limits<float>::quiet_NaN();

ColorChart unknown_chart(int rows, int columns) {
  return ColorChart(rows, std::vector<math::float3>(columns, math::float3{unknown, unknown, unknown}));
}

// Only parts of the two larger charts are known: the neutral frame of the 140-patch chart and
// a few single patches. Everything else stays NaN.
ColorChart make_sg140() {
  ColorChart chart = unknown_chart(10, 14);
  // Nominal frame patches: white, mid-grey and black. The first and last rows read as the
  // first row is given; down the first and last columns they take turns from the top.
  const math::float3 white{96.7f, -0.65f, 2.0f};
  const math::float3 grey{49.7f, 0.f, 0.f};
  const math::float3 black{8.1f, 0.f, 0.f};
  const math::float3 edge_row[14] = {white, grey, black, white, grey, black, white,
                                     grey,  black, white, grey, black, grey,  white};
  const math::float3 turns[3] = {white, grey, black};
  for (std::size_t row = 0; row < chart.size(); ++row) chart[row].front() = chart[row].back() = turns[row % 3];
  for (std::size_t i = 0; i < 14; ++i) chart.front()[i] = chart.back()[i] = edge_row[i];
  chart[0][0] = math::float3{96.71f, -0.62f, 2.06f};
  chart[1][1] = math::float3{33.02f, 52.f, -10.3f};
  return chart;
}

ColorChart make_sg96() {
  ColorChart chart = unknown_chart(8, 12);
  chart[0][0] = math::float3{33.15f, 51.09f, -9.76f};
  return chart;
}

ColorChart make_cc24() {
  return {
      {{32.32f, 18.28f, 22.41f}, {63.18f, 21.31f, 19.65f}, {46.05f, -3.91f, -25.29f},
       {38.6f, -16.4f, 28.8f}, {51.81f, 9.02f, -26.2f}, {69.05f, -33.93f, -0.92f}},
      {{61.09f, 37.72f, 71.71f}, {35.17f, 13.07f, -50.51f}, {47.73f, 52.83f, 21.86f},
       {22.83f, 27.79f, -25.43f}, {70.74f, -24.11f, 64.14f}, {69.8f, 19.62f, 78.38f}},
      {{20.32f, 20.72f, -57.78f}, {52.19f, -43.43f, 37.01f}, {37.71f, 63.42f, 40.47f},
       {80.93f, 4.1f, 88.03f}, {48.51f, 57.15f, -13.84f}, {47.9f, -31.56f, -30.85f}},
      {{96.67f, -1.22f, 1.01f}, {79.71f, 0.05f, 0.09f}, {65.5f, -0.18f, -0.35f},
       {49.67f, -0.03f, 0.19f}, {35.84f, -0.15f, -0.59f}, {18.29f, -0.4f, -1.39f}},
  };
}

}  // namespace

const ColorChart sg140_chart = make_sg140();
const ColorChart sg96_chart = make_sg96();
const ColorChart cc24_chart = make_cc24();

const ColorChart* color_chart(int index) {
  switch (index) {
    case 0: return &sg140_chart;
    case 1: return &sg96_chart;
    case 2: return &cc24_chart;
    default: return nullptr;
  }
}

bool is_known_patch(const math::float3& patch) {
  return !std::isnan(patch(0)) && !std::isnan(patch(1)) && !std::isnan(patch(2));
}

}  // namespace lumidrex::states
