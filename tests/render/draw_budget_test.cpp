// Drawing stays bounded whatever a movie holds: coordinates at the ends of the range become
// device rectangles without overflow, a picture's work has a budget, and shapes of too many
// edges are left out. What is cut is counted.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "drawing_scenes.h"
#include "fuzz/seeds/hostile_movies.h"
#include "movie_scene.h"
#include "swf/render/draw_budget.h"
#include "text_test_support.h"

namespace swf::render::test {
namespace {

constexpr QRgb kBackground = 0xfffafafa;  // the hostile movies' stage

int warningCount(const Scene& scene, const std::string& kind) {
    const auto& counts = scene.renderer->warnings().counts();
    auto it = counts.find(kind);
    return it == counts.end() ? 0 : it->second;
}

QImage drawFitted(Scene& scene, QSize size = {64, 48}) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    scene.renderer->draw(painter, *scene.player,
                         Renderer::showAll(scene.player->stageRect(), image.size()),
                         Renderer::Quality::High);
    return image;
}

TEST(DrawBudget, DeviceRectanglesAreClampedBeforeTheyAreIntegers) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QRect limit(-10, -10, 120, 100);  // a 100x80 device with a margin of 10
    struct Case {
        const char* name;
        QRectF in;
        QRect out;
    } cases[] = {
        {"inside: whole pixels touched", {2.5, 3.25, 10, 4.5}, QRect(2, 3, 11, 5)},
        {"far past the int range", {-3e12, -3e12, 6e12, 6e12}, limit},
        {"nearly infinite", {-1e300, 5, 2e300, 1}, QRect(-10, 5, 120, 1)},
        {"infinite width", {-inf, 5, inf, 1}, QRect()},  // its right edge is not a number
        {"at the top of the int range", {2147483647.0, 0, 2147483647.0, 10}, QRect()},
        {"not a number", {nan, 0, 10, 10}, QRect()},
        {"missing the limit", {500, 500, 10, 10}, QRect()},
        {"empty", {5, 5, 0, 0}, QRect()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(deviceRect(c.in, limit), c.out) << c.name;
        EXPECT_EQ(devicePixels(c.in, limit), std::int64_t(c.out.width()) * c.out.height())
            << c.name;
    }
}

TEST(DrawBudget, TheBudgetGrowsWithTheDeviceWithinBounds) {
    const std::int64_t base = DrawBudget::forDevice({0, 0});
    EXPECT_EQ(DrawBudget::forDevice({100, 100}), base + 256 * 100 * 100);
    // Past a point a larger device gets no more.
    EXPECT_EQ(DrawBudget::forDevice({16384, 16384}), DrawBudget::forDevice({8192, 8192}));
    DrawBudget b(100);
    EXPECT_TRUE(b.spend(60));
    EXPECT_FALSE(b.spend(41));  // refused whole, nothing spent
    EXPECT_TRUE(b.spend(40));
    EXPECT_EQ(b.left(), 0);
}

// The budget bounds hostile movies, not heavy ordinary ones: a cartoon frame of 300 large
// translucent gradient blobs and one of 2,000 outlined gradient shapes are drawn whole in the
// window sizes people use, up to 2560x1440.
TEST(DrawBudget, HeavyOrdinaryFramesAreDrawnWhole) {
    struct Case {
        const char* name;
        swf::testing::Bytes movie;
    };
    const Case cases[] = {{"300 blobs", swf::testing::heavySceneMovie()},
                          {"2,000 shapes", swf::testing::manyShapesMovie()}};
    for (const Case& c : cases)
        for (const QSize size : {QSize(800, 600), QSize(1600, 1200), QSize(2560, 1440)}) {
            Scene scene(c.movie);
            drawFitted(scene, size);
            EXPECT_EQ(
                warningCount(scene, "objects left out: the picture's drawing budget was spent"), 0)
                << c.name << " at " << size.width() << "x" << size.height();
        }
}

TEST(DrawBudget, LayersAtTheEndsOfTheRangeDrawClamped) {
    // Filters and blend modes on bounds of +-2^30 twips under scales of 16000: the layers are
    // the view plus the filters' margin.
    Scene scene(fuzzing::overflowingLayersMovie());
    const QImage image = drawFitted(scene);
    EXPECT_NE(image.pixel(32, 24), kBackground);
    EXPECT_EQ(warningCount(scene, "layer too large, not drawn"), 0);
}

TEST(DrawBudget, ACrowdOfReTintedBitmapsIsCutShortAndCounted) {
    // 200 placements of a 1024x1024 bitmap fill, each under its own colour transform: each
    // re-tints the whole bitmap. The first are drawn, the rest left out once the budget is spent.
    Scene scene(fuzzing::tintedCrowdMovie(1024, 200));
    const QImage image = drawFitted(scene);
    EXPECT_EQ(warningCount(scene, "objects left out: the picture's drawing budget was spent"), 1);
    EXPECT_NE(image.pixel(32, 24), kBackground);

    // A crowd that fits is drawn whole.
    Scene small(fuzzing::tintedCrowdMovie(16, 200));
    drawFitted(small);
    EXPECT_TRUE(small.renderer->warnings().empty()) << small.renderer->warnings().lines()[0];
}

TEST(DrawBudget, ObjectsUnderManyMasksCostTheirPixelsEachTime) {
    // 64 masks over 20,000 stage-sized objects at full size: far more than a picture affords.
    Scene scene(fuzzing::maskedCrowdMovie(64, 20000));
    drawFitted(scene, {1280, 960});
    EXPECT_EQ(warningCount(scene, "objects left out: the picture's drawing budget was spent"), 2);
    // Fewer fit in the same view.
    Scene few(fuzzing::maskedCrowdMovie(64, 8));
    drawFitted(few, {1280, 960});
    EXPECT_TRUE(few.renderer->warnings().empty()) << few.renderer->warnings().lines()[0];
}

TEST(DrawBudget, ShapesOfTooManyEdgesAreLeftOut) {
    // A staircase of one-twip edges from (1, 1) pixels down to the right, with a black line.
    Scene drawn(fuzzing::edgeFloodMovie(2000, false));
    EXPECT_NE(drawn.render().pixel(25, 25), kBackground);
    EXPECT_TRUE(drawn.renderer->warnings().empty());

    Scene refused(fuzzing::edgeFloodMovie(300000, false));
    EXPECT_EQ(refused.render().pixel(25, 25), kBackground);
    EXPECT_EQ(warningCount(refused, "shapes with too many edges not drawn"), 1);
}

}  // namespace
}  // namespace swf::render::test
