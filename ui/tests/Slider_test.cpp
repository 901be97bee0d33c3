/*
 * Checks how a Slider turns values into pixels, places its parts, and answers mouse and keys.
 * position() counts from the start of the track, while handle_position() and the geometries are in
 * widget coordinates, 10 pixels further on. The tests fix the size with sized() first, so that the
 * expected pixels can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "lumidrex/ui/Slider.h"

namespace lumidrex::ui {
namespace {

// 220 pixels wide with a margin of 10: a track of 200 pixels.
Slider& sized(Slider& slider) {
  slider.resize(220, 30);
  return slider;
}

TEST(Slider, PositionClampsAndScalesToTheTrack) {
  Slider slider(0, 100, 0);
  sized(slider);
  // 25 of 100 on 200 pixels is 50; -5 and 150 are held at the two ends.
  const std::pair<float, float> cases[] = {{0, 0}, {25, 50}, {50, 100}, {100, 200}, {-5, 0}, {150, 200}};
  for (const auto& [value, pixels] : cases) EXPECT_FLOAT_EQ(slider.position(value), pixels) << value;
  slider.set_range(-2, 2);
  // (-0.25 + 2) / 4 x 200 = 87.5.
  EXPECT_FLOAT_EQ(slider.position(-0.25f), 87.5f);
}

TEST(Slider, EmptyRangeGivesPositionZero) {
  // With equal ends the range has no length to divide by. The position is then 0 and the handle
  // rests at the margin of 10.
  Slider slider(5, 5, 5);
  sized(slider);
  EXPECT_EQ(slider.position(5), 0.0f);
  EXPECT_EQ(slider.position(7), 0.0f);
  slider.set_value(9);
  EXPECT_EQ(slider.value(), 5.0f);
  EXPECT_EQ(slider.handle_position(), 10.0f);
}

TEST(Slider, SetValueClampsAndLaysOutTheParts) {
  Slider slider(0, 100, 0);
  sized(slider);
  slider.set_origin(50);
  slider.set_value(25);
  EXPECT_EQ(slider.value(), 25.0f);
  EXPECT_EQ(slider.handle_position(), 60.0f);
  // Default sizes: track 4, fill 4, handle 16, origin marker 6; centre row 15.
  EXPECT_EQ(slider.track()->geometry(), QRect(10, 13, 200, 4));
  // The fill reaches from the value to the origin: 25 is at pixel 60 and 50 at pixel 110, so it is
  // 50 wide. The handle is centred on 60: 60 - 16 / 2 = 52.
  EXPECT_EQ(slider.fill()->geometry(), QRect(60, 13, 50, 4));
  EXPECT_EQ(slider.handle()->geometry(), QRect(52, 7, 16, 16));
  EXPECT_EQ(slider.origin_marker()->geometry(), QRect(107, 12, 6, 6));
  slider.set_value(130);
  EXPECT_EQ(slider.value(), 100.0f);
  // 130 is held at 100, so the fill now lies right of the origin, from 110 to 210.
  EXPECT_EQ(slider.fill()->geometry(), QRect(110, 13, 100, 4));
  EXPECT_EQ(slider.handle()->geometry(), QRect(202, 7, 16, 16));
  slider.set_value(-1);
  EXPECT_EQ(slider.value(), 0.0f);
}

TEST(Slider, ReferenceMarkerOnlyWhereItDiffersFromTheOrigin) {
  Slider slider(0, 100, 40);
  sized(slider);
  slider.set_origin(0);
  slider.set_reference(0);
  // The slider is not shown in this test, so isVisible() would be false in any case; isVisibleTo()
  // asks for the marker's own state.
  EXPECT_FALSE(slider.reference_marker()->isVisibleTo(&slider));
  slider.set_reference(75);
  EXPECT_TRUE(slider.reference_marker()->isVisibleTo(&slider));
  // Width 2, height 14: centred on pixel 160.
  EXPECT_EQ(slider.reference_marker()->geometry(), QRect(159, 8, 2, 14));
  // Moving the origin onto the reference must hide the marker as well, not only setting the
  // reference.
  slider.set_origin(75);
  EXPECT_FALSE(slider.reference_marker()->isVisibleTo(&slider));
}

TEST(Slider, MouseDragsAndKeysStep) {
  Slider slider(0, 100, 0);
  sized(slider);
  slider.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
  QSignalSpy moved(&slider, &Slider::sliderMoved);
  QSignalSpy released(&slider, &Slider::sliderReleased);
  QSignalSpy changed(&slider, &Slider::valueChanged);
  QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(60, 15));
  // Pixel 60 less the margin of 10 is 50 of 200, a quarter of the range.
  EXPECT_FLOAT_EQ(slider.value(), 25);
  QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(60, 15));
  // The press alone moves the handle and is reported; the release at the same point adds no second
  // move.
  EXPECT_EQ(moved.size(), 1);
  EXPECT_EQ(released.size(), 1);
  QTest::keyClick(&slider, Qt::Key_Right);
  EXPECT_FLOAT_EQ(slider.value(), 26);
  // Only the key step counts here: the mouse press changed the value too but was reported through
  // sliderMoved.
  EXPECT_EQ(changed.size(), 1);
  slider.set_value(100);
  QTest::keyClick(&slider, Qt::Key_Up);  // already at the end: no change, no signal
  // Shows also that set_value(100) sent no valueChanged.
  EXPECT_EQ(changed.size(), 1);
}

}  // namespace
}  // namespace lumidrex::ui
