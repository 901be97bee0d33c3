/*
 * Checks a ToolHeader by its style sheet text, the places of its children and its rendered pixels.
 * Styles 0 to 3 each have an expanded and a collapsed look; set_expanded() switches between them,
 * and the "class" property names the look for the selectors of the sheet. rounded_corners() finds
 * the shape by painting the header inside a parent. The other tests cover the log line for an
 * invalid style, the click signal and creation by type name.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <fstream>

#include "LightPixels.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/ui/ToolHeader.h"

namespace lumidrex::ui {
namespace {

// Corner rounding seen in the header rendered inside a parent: a corner pixel matches the
// header's background in the middle of the same row only when that corner is square.
struct Corners {
  bool top_left, top_right, bottom_left, bottom_right;
  // Compares the four flags together, so that one EXPECT_EQ checks a whole shape.
  bool operator==(const Corners&) const = default;
};

Corners rounded_corners(ToolHeader& header) {
  QWidget parent;
  // Leaves 10 pixels around the header, so that the parent's background shows where a corner is
  // cut away.
  parent.resize(header.width() + 20, header.height() + 20);
  header.setParent(&parent);
  header.move(10, 10);
  // Painted through the parent and then cut to the header, so pixel (0, 0) is the header's own
  // corner.
  const QImage image = parent.grab().toImage().copy(header.geometry());
  // The header belongs to the caller. Still a child at the end of this function, it would be
  // deleted together with the local parent.
  header.setParent(nullptr);
  const int w = image.width(), h = image.height();
  // The gradient runs from top to bottom, so a row of the background has one colour. Pixels of
  // different rows could differ without any rounding.
  const auto rounded = [&](int x, int y) { return image.pixel(x, y) != image.pixel(w / 2, y); };
  return {rounded(0, 0), rounded(w - 1, 0), rounded(0, h - 1), rounded(w - 1, h - 1)};
}

TEST(ToolHeader, StyleThreeRoundsTopWhenExpandedAndAllCornersWhenCollapsed) {
  ToolHeader header(QStringLiteral("Grain"), 3);
  EXPECT_EQ(header.property("class").toString(), "toolHeadExpanded");
  EXPECT_EQ(rounded_corners(header), (Corners{true, true, false, false}));
  header.set_expanded(false);
  EXPECT_EQ(header.property("class").toString(), "toolHeadCollapsed");
  // Qt does not look at the selectors again when a property changes, so the new shape shows that
  // the style was applied anew.
  EXPECT_EQ(rounded_corners(header), (Corners{true, true, true, true}));
}

TEST(ToolHeader, CornersOfEveryStyle) {
  struct Case {
    int style;
    Corners expanded, collapsed;
  };
  // Flags in the order top left, top right, bottom left, bottom right. Style 0 looks the same in
  // both states, style 1 is square, and style 2 rounds only its bottom when collapsed.
  const Case cases[] = {
      {0, {true, true, false, false}, {true, true, false, false}},
      {1, {false, false, false, false}, {false, false, false, false}},
      {2, {false, false, false, false}, {false, false, true, true}},
  };
  for (const auto& c : cases) {
    ToolHeader header(QStringLiteral("Tool"), c.style);
    EXPECT_EQ(rounded_corners(header), c.expanded) << c.style;
    header.set_expanded(false);
    EXPECT_EQ(rounded_corners(header), c.collapsed) << c.style;
  }
}

TEST(ToolHeader, StyleSheetText) {
  // The whole text is compared, so even a changed space or order in the sheet fails here.
  EXPECT_EQ(tool_header_style(1),
            ".toolHeadExpanded { background: qlineargradient( x1:0 y1:0, x2:0 y2:1, stop:0 rgb(69, 69, 69), "
            "stop:1 rgb(56, 56, 56)); border-radius: 0px; } QLabel {color: rgb(226, 226, 226); font-size: 13px; "
            "font: bold;} .toolHeadCollapsed { background: qlineargradient( x1:0 y1:0, x2:0 y2:1, stop:0 rgb(69, "
            "69, 69), stop:1 rgb(56, 56, 56)); border-radius: 0px; } QLabel {color: rgb(226, 226, 226); "
            "font-size: 13px; }");
  // Looks for the collapsed rule alone: square at the top and 7 pixels of rounding at the bottom.
  EXPECT_NE(tool_header_style(2).indexOf(".toolHeadCollapsed { background: qlineargradient( x1:0 y1:0, x2:0 "
                                         "y2:1, stop:0 rgb(69, 69, 69), stop:1 rgb(56, 56, 56)); "
                                         "border-top-left-radius: 0px; border-top-right-radius: 0px; "
                                         "border-bottom-left-radius: 7px; border-bottom-right-radius: 7px; }"),
            -1);
  // -1 and 4 are the first numbers outside the valid range on either side; they give an empty
  // sheet.
  EXPECT_TRUE(tool_header_style(-1).isEmpty());
  EXPECT_TRUE(tool_header_style(4).isEmpty());
}

TEST(ToolHeader, InvalidStyleLogsTheStylingErrorAndStaysUnstyled) {
  const std::string path = log_path();
  // Checked before the size is asked, because file_size() throws when there is no file.
  ASSERT_TRUE(log_stream());
  // Reading starts at the old end of the log, so a line written earlier cannot satisfy the test.
  const auto before = std::filesystem::file_size(path);
  ToolHeader header(QStringLiteral("Grain"), 7);
  std::ifstream in(path);
  in.seekg(static_cast<std::streamoff>(before));
  std::string line;
  // Only the end of each line is compared, whatever the log puts in front. The lines are read to
  // the end because others may follow.
  bool found = false;
  while (std::getline(in, line)) found |= line.ends_with("] ERROR : [TOOL] Error: styling is invalid");
  EXPECT_TRUE(found);
  EXPECT_TRUE(header.styleSheet().isEmpty());
  // The property was never set: an invalid style leaves the header without a class, a sheet or an
  // arrow.
  EXPECT_FALSE(header.property("class").isValid());
  EXPECT_TRUE(header.arrow_label()->pixmap().isNull());
}

TEST(ToolHeader, ChildrenSizesAndPlaces) {
  ToolHeader header(QStringLiteral("Halation"), 0);
  EXPECT_EQ(header.size(), QSize(250, 40));
  EXPECT_EQ(header.style_number(), 0);
  struct Case {
    QWidget* child;
    int x, height;
  };
  const Case cases[] = {{header.arrow_label(), 15, 10},
                        {header.title_label(), 40, 16},
                        {header.enable_box(), 205, 20},
                        {header.reset_button(), 175, 22}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.child->parent(), &header);
    EXPECT_EQ(c.child->x(), c.x);
    EXPECT_EQ(c.child->height(), c.height);
    // Each child is centred on the middle row of the 40 pixel header: the arrow, 10 high, starts
    // at 20 - 5 = 15 and the reset button, 22 high, at 20 - 11 = 9.
    EXPECT_EQ(c.child->y(), 20 - c.height / 2);
  }
  EXPECT_EQ(header.title_label()->text(), "Halation");
  EXPECT_EQ(header.enable_box()->toolTip(), "Tool On/Off");
  EXPECT_EQ(header.reset_button()->toolTip(), "Reset tool settings to the defaults");
  EXPECT_TRUE(header.reset_button()->text().isEmpty());
  EXPECT_EQ(header.reset_button()->property("class").toString(), "resetButton");
}

TEST(ToolHeader, ArrowFollowsTheLookAndClicksAreSignalled) {
  ToolHeader header(QStringLiteral("Bloom"), 3);
  const QImage down = header.arrow_label()->pixmap().toImage();
  // Images of different pixel formats may compare unequal, so the file's image is first brought
  // into the format of the pixmap.
  EXPECT_EQ(down, QImage(":/icons/controls/ArrowDown.png").convertToFormat(down.format()));
  header.set_expanded(false);
  const QImage right = header.arrow_label()->pixmap().toImage();
  EXPECT_EQ(right, QImage(":/icons/controls/ArrowRight.png").convertToFormat(right.format()));
  QSignalSpy spy(&header, &ToolHeader::clicked);
  // Row 5 is above the children, the highest of which starts at row 9, so the header itself gets
  // the click.
  QTest::mouseClick(&header, Qt::LeftButton, {}, QPoint(120, 5));
  EXPECT_EQ(spy.size(), 1);
}

// The reset button shows its icon, light on the header's dark gradient.
TEST(ToolHeader, TheResetButtonShowsALightIcon) {
  ToolHeader header(QStringLiteral("Grain"), 3);
  EXPECT_GE(test::light_pixels(header.grab(header.reset_button()->geometry()).toImage()), 10);
  // Near the top, where the gradient is lightest: it starts at grey 69, which is the limit here.
  EXPECT_LE(qGray(header.grab().toImage().pixel(header.width() / 2, 2)), 69);
}

TEST(ToolHeader, MetaTypeRegistryBuildsTheDefaultHeader) {
  // The lookup takes the full name with its namespace and finds only types that are registered.
  const QMetaType type = QMetaType::fromName("lumidrex::ui::ToolHeader");
  ASSERT_TRUE(type.isValid());
  auto* header = static_cast<ToolHeader*>(type.create());
  ASSERT_NE(header, nullptr);
  // What the constructor without arguments gives: style 3, a stock title and the expanded look.
  EXPECT_EQ(header->style_number(), 3);
  EXPECT_EQ(header->title_label()->text(), "Tool header");
  EXPECT_EQ(header->property("class").toString(), "toolHeadExpanded");
  type.destroy(header);
  // Pointer types are registered apart from the classes themselves, so they are looked up by their
  // own names, with the star.
  for (const char* name : {"AlertBox*", "FocusWatcher*", "lumidrex::ui::Tool*", "lumidrex::ui::Slider*",
                           "lumidrex::ui::SliderTextInput*", "lumidrex::ui::TextEdit*", "lumidrex::ui::ImageView*",
                           "lumidrex::ui::ToolHeader*", "Application*"})
    EXPECT_TRUE(QMetaType::fromName(name).isValid()) << name;
}

}  // namespace
}  // namespace lumidrex::ui
