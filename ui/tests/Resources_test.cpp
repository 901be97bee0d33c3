/*
 * Opens the resources built into the program and checks their format, size, animation and way of
 * storage, so that a missing or renamed one fails here. The images are first gathered in a table
 * by loops over the parts of their names and then read one by one.
 */
#include <gtest/gtest.h>

#include <QImageReader>
#include <QMovie>
#include <QResource>

namespace {

TEST(Resources, ImagesHaveTheirNamesAndSizes) {
  struct Case {
    QString path;
    QSize size;
  };
  std::vector<Case> cases;
  // Two states with five looks give ten images, such as :/images/btnSelectCheckedHover.png.
  for (const char* state : {"Unchecked", "Checked"})
    for (const char* look : {"Normal", "Hover", "Pressed", "Focus", "Disabled"})
      cases.push_back({QStringLiteral(":/images/btnSelect%1%2.png").arg(state, look), {80, 36}});
  // Qt takes the @2x file by its name on screens of high density, so it must have exactly twice
  // the side.
  for (const char* arrow : {"ArrowRight", "ArrowDown"}) {
    cases.push_back({QStringLiteral(":/icons/controls/%1.png").arg(arrow), {10, 10}});
    cases.push_back({QStringLiteral(":/icons/controls/%1@2x.png").arg(arrow), {20, 20}});
  }
  // Only the first pair names its type; the second takes it over. Reset gives 14 and 28 pixels,
  // Close 12 and 24.
  for (const auto& [icon, side] : {std::pair{"Reset", 14}, {"Close", 12}}) {
    cases.push_back({QStringLiteral(":/icons/controls/%1.png").arg(icon), {side, side}});
    cases.push_back({QStringLiteral(":/icons/controls/%1@2x.png").arg(icon), {2 * side, 2 * side}});
  }
  cases.push_back({QStringLiteral(":/icons/appicon.png"), {256, 256}});
  for (const auto& c : cases) {
    QImageReader reader(c.path);
    EXPECT_EQ(reader.format(), "png") << c.path.toStdString();
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << c.path.toStdString();
    EXPECT_EQ(image.size(), c.size) << c.path.toStdString();
    // Icons and buttons need transparency to let the background behind them show.
    EXPECT_TRUE(image.hasAlphaChannel()) << c.path.toStdString();
    // Stored as they are: the resource holds the PNG bytes.
    EXPECT_EQ(QResource(c.path).compressionAlgorithm(), QResource::NoCompression) << c.path.toStdString();
  }
}

TEST(Resources, SpinnerIsAnAnimatedGif) {
  QImageReader reader(QStringLiteral(":/images/spinner.gif"));
  EXPECT_EQ(reader.format(), "gif");
  EXPECT_EQ(reader.size(), QSize(207, 30));
  QMovie movie(QStringLiteral(":/images/spinner.gif"));
  // Keeps the decoded frames in memory.
  movie.setCacheMode(QMovie::CacheAll);
  ASSERT_TRUE(movie.isValid());
  EXPECT_EQ(movie.frameCount(), 14);
  EXPECT_EQ(movie.loopCount(), -1);  // for ever
  // Frames differ: the dots light up in turn.
  ASSERT_TRUE(movie.jumpToFrame(0));
  // Held in its own QImage, because the next jump replaces the movie's current image.
  const QImage first = movie.currentImage();
  ASSERT_TRUE(movie.jumpToFrame(5));
  EXPECT_EQ(movie.currentImage().size(), QSize(207, 30));
  EXPECT_NE(movie.currentImage(), first);
  // Every frame waits 70 ms. The reader gives the stored delay; QMovie would take its own
  // reading time off it.
  for (int frame = 0; frame < 14; ++frame) {
    // Each read() moves on by one frame, and the delay asked next belongs to the frame just read.
    // One round takes 14 x 70 = 980 ms.
    ASSERT_FALSE(reader.read().isNull()) << frame;
    EXPECT_EQ(reader.nextImageDelay(), 70) << frame;
  }
}

TEST(Resources, StyleSheetsAreStoredCompressed) {
  for (const char* path : {":/css/stylesheet.qss", ":/css/stylesheet@2x.qss"}) {
    QResource resource(QString::fromLatin1(path));
    ASSERT_TRUE(resource.isValid()) << path;
    EXPECT_EQ(resource.compressionAlgorithm(), QResource::ZstdCompression) << path;
    // size() is the stored size, here that of the compressed data. Code that takes the bytes
    // straight from QResource has to unpack them first.
    EXPECT_LT(resource.size(), resource.uncompressedSize()) << path;
  }
  // The programs carry no assets sheets and no .icns icon.
  EXPECT_FALSE(QResource(QStringLiteral(":/assets/stylesheet.qss")).isValid());
  EXPECT_FALSE(QResource(QStringLiteral(":/icons/appicon.icns")).isValid());
}

}  // namespace
