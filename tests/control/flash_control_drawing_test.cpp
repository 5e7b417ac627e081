/*
 * Checks the picture at two depths: pixels grabbed from a whole control, and the image a
 * MovieFrame keeps between updates. The control tests load a moving square, stop it so that the
 * frame holds still, then change the frame, zoom or quality and grab again. The last test drives
 * player, renderer and frame directly, so it can count drawings and choose the pixel ratio.
 */
#include "control/movie_frame.h"
#include "control_fixture.h"
#include "swf/player/player.h"
#include "swf/render/renderer.h"

#include <QImage>
#include <QSet>

namespace {

using control::DispId;
using control::FlashControl;

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

class FlashControlDrawing : public control::testing::ControlTest {};

TEST_F(FlashControlDrawing, TheControlShowsTheFrameThePlayerIsOn) {
    FlashControl control;
    control.resize(550, 400);
    control.put(DispId::Movie, write("square.swf", control::testing::movingSquareMovie(5)));
    control.call(DispId::Stop);
    QImage image = control.grab().toImage();
    EXPECT_EQ(image.pixelColor(10, 10), kBlue) << "the movie's own background";
    EXPECT_EQ(image.pixelColor(55, 200), kRed);
    EXPECT_EQ(image.pixelColor(175, 200), kBlue);

    // The square starts with edges at 50 and 150 and moves 10 pixels a frame, so three steps bring
    // them to 80 and 180. Pixel 55 is then left behind and pixel 175 covered.
    for (int i = 0; i < 3; ++i) control.call(DispId::Forward);
    image = control.grab().toImage();
    EXPECT_EQ(image.pixelColor(55, 200), kBlue) << "the square moved on 30 pixels";
    EXPECT_EQ(image.pixelColor(175, 200), kRed);

    // Zoom 50 doubles the view about the centre: the square's edges at 80 and 180 move to
    // -115 and 85.
    control.call(DispId::Zoom, {std::int32_t{50}});
    // With the centre at 275, an edge x is shown at 275 + 2 * (x - 275), so 180 lands on 85: pixel
    // 80 is inside the square and 90 is outside.
    image = control.grab().toImage();
    EXPECT_EQ(image.pixelColor(2, 200), kRed);
    EXPECT_EQ(image.pixelColor(80, 200), kRed);
    EXPECT_EQ(image.pixelColor(90, 200), kBlue);
}

// Colours in the image: a sharp picture of a square holds two, a smoothed one the blends too.
int colourCount(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

TEST_F(FlashControlDrawing, TheQualitySettingReachesTheRenderer) {
    FlashControl control;
    control.resize(333, 241);  // edges fall between pixels
    control.put(DispId::Movie, write("square.swf", control::testing::movingSquareMovie(2)));
    control.call(DispId::Stop);
    struct Case {
        std::function<void()> call;
        bool smooth;
    };
    // The cases share one control and run in order, each starting from the setting the one before
    // left. Smooth and sharp alternate, so a setting that had no effect would fail its case. The
    // first changes nothing and so checks the default.
    const Case cases[] = {
        {[] {}, true},
        {[&] { control.put(DispId::Quality, std::int32_t{0}); }, false},
        {[&] { control.put(DispId::Quality2, QString("medium")); }, true},
        {[&] { control.put(DispId::Quality2, QString("AutoLow")); }, false},
        {[&] { control.put(DispId::Quality, std::int32_t{1}); }, true},
    };
    for (const Case& c : cases) {
        c.call();
        const int colours = colourCount(control.grab().toImage());
        if (c.smooth)
            EXPECT_GT(colours, 2) << control::qualityName(control.quality()).toStdString();
        else
            EXPECT_EQ(colours, 2) << control::qualityName(control.quality()).toStdString();
    }
}

TEST_F(FlashControlDrawing, ThePictureIsDrawnInDevicePixelsAndOnlyWhenItChanges) {
    const auto movie = std::make_shared<const swf::Movie>([] {
        const auto bytes = control::testing::movingSquareMovie(3);
        return swf::parseMovie(bytes);
    }());
    swf::Player player(movie);
    // Stopped, so that the player changes frame only where the test calls nextFrame.
    player.stop();
    swf::Renderer renderer(*movie);
    control::MovieFrame frame;
    const QSize logical(550, 400);
    // Movie coordinates are twentieths of a pixel, so this view brings a stage 11000 units wide to
    // 550 logical pixels.
    const QTransform view = QTransform::fromScale(1.0 / 20, 1.0 / 20);
    auto update = [&](qreal ratio, control::DrawQuality quality) {
        return frame.update(renderer, player, view, logical, ratio, quality);
    };

    ASSERT_TRUE(update(2, control::DrawQuality::High));
    const QImage& image = frame.image();
    // The image holds logical size times ratio, 550 x 400 at 2, and carries the ratio so that Qt
    // still paints it at the logical size.
    EXPECT_EQ(image.size(), QSize(1100, 800));
    EXPECT_EQ(image.devicePixelRatio(), 2.0);
    // The square's left edge at 50 logical pixels is a sharp step at device pixel 100.
    EXPECT_EQ(image.pixelColor(99, 400), kBlue);
    EXPECT_EQ(image.pixelColor(100, 400), kRed);
    EXPECT_EQ(frame.drawings(), 1);

    // From here each call repeats the last one or changes a single input, which ties every step of
    // the count to one cause: frame, then quality, then pixel ratio.
    ASSERT_TRUE(update(2, control::DrawQuality::High));
    EXPECT_EQ(frame.drawings(), 1) << "nothing changed, nothing drawn";
    player.nextFrame();
    ASSERT_TRUE(update(2, control::DrawQuality::High));
    EXPECT_EQ(frame.drawings(), 2) << "the player moved on";
    ASSERT_TRUE(update(2, control::DrawQuality::Low));
    EXPECT_EQ(frame.drawings(), 3) << "the quality changed";
    ASSERT_TRUE(update(1.5, control::DrawQuality::Low));
    EXPECT_EQ(frame.image().size(), QSize(825, 600));
    EXPECT_EQ(frame.drawings(), 4) << "the screen's density changed";

    // Sizes beyond what is kept are refused, so the caller draws directly.
    EXPECT_FALSE(
        frame.update(renderer, player, view, QSize(20000, 20000), 1, control::DrawQuality::Low));
    // One empty side is enough for a refusal, even though the height of 10 is fine.
    EXPECT_FALSE(frame.update(renderer, player, view, QSize(0, 10), 1, control::DrawQuality::Low));
}

}  // namespace
