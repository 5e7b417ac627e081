#include "control/movie_view.h"

#include <gtest/gtest.h>

#include <QRectF>

#include <cmath>
#include <string>

namespace {

using control::MovieView;

// A 550 x 400 stage placed at (0, 0), in twips.
constexpr swf::Rect kStage{0, 550 * 20, 0, 400 * 20};

QRectF shownStage(const swf::Rect& stage, QSizeF control, const MovieView& view) {
    const QRectF twips(stage.xMin, stage.yMin, stage.width(), stage.height());
    return control::movieViewTransform(stage, control, view).mapRect(twips);
}

void expectNear(const QRectF& got, const QRectF& want, const std::string& what) {
    constexpr double kEps = 1e-6;
    EXPECT_NEAR(got.left(), want.left(), kEps) << what;
    EXPECT_NEAR(got.top(), want.top(), kEps) << what;
    EXPECT_NEAR(got.width(), want.width(), kEps) << what;
    EXPECT_NEAR(got.height(), want.height(), kEps) << what;
}

TEST(MovieViewTransform, ScaleAlignAndZoomPlaceTheStage) {
    struct Case {
        const char* what;
        QSizeF control;
        MovieView view;
        QRectF stage;  // where the stage lands, in control pixels
    };
    const Case cases[] = {
        // Show all: a wide control letterboxes left and right, a tall one top and bottom.
        {"show all, wide", {1100, 400}, {100, 0, 0}, {275, 0, 550, 400}},
        {"show all, tall", {550, 800}, {100, 0, 0}, {0, 200, 550, 400}},
        {"show all, half size", {275, 200}, {100, 0, 0}, {0, 0, 275, 200}},
        {"show all, left", {1100, 400}, {100, 0, 1}, {0, 0, 550, 400}},
        {"show all, right", {1100, 400}, {100, 0, 2}, {550, 0, 550, 400}},
        {"show all, left wins over right", {1100, 400}, {100, 0, 3}, {0, 0, 550, 400}},
        {"show all, top", {550, 800}, {100, 0, 4}, {0, 0, 550, 400}},
        {"show all, bottom", {550, 800}, {100, 0, 8}, {0, 400, 550, 400}},
        {"show all, unknown bits ignored", {550, 800}, {100, 0, 16 | 8}, {0, 400, 550, 400}},
        // No border fills the control and crops the long side, centred unless aligned.
        {"no border, wide", {1100, 400}, {100, 1, 0}, {0, -200, 1100, 800}},
        {"no border, wide, top", {1100, 400}, {100, 1, 4}, {0, 0, 1100, 800}},
        {"no border, wide, bottom", {1100, 400}, {100, 1, 8}, {0, -400, 1100, 800}},
        // Exact fit stretches; alignment has nothing left to do.
        {"exact fit", {1100, 200}, {100, 2, 5}, {0, 0, 1100, 200}},
        // No scale keeps stage pixels, aligned inside a larger or smaller control.
        {"no scale, centred", {750, 600}, {100, 3, 0}, {100, 100, 550, 400}},
        {"no scale, bottom right", {750, 600}, {100, 3, 10}, {200, 200, 550, 400}},
        {"no scale, small control", {275, 200}, {100, 3, 0}, {-137.5, -100, 550, 400}},
        // Zoom shows n percent of the stage about the control's centre.
        {"zoom 80 enlarges by a quarter", {550, 400}, {80, 0, 0}, {-68.75, -50, 687.5, 500}},
        {"zoom 120 shows more",
         {550, 400},
         {120, 0, 0},
         {45.833333, 33.333333, 458.333333, 333.333333}},
        {"zoom 50 doubles", {550, 400}, {50, 0, 0}, {-275, -200, 1100, 800}},
        {"zoom 0 is 100", {550, 400}, {0, 0, 0}, {0, 0, 550, 400}},
        {"zoom below 0 is 100", {550, 400}, {-40, 0, 0}, {0, 0, 550, 400}},
        // Zoom combines with alignment: the aligned stage grows about the control's centre.
        {"zoom 50, left", {1100, 400}, {50, 0, 1}, {-550, -200, 1100, 800}},
        {"zoom 200, no scale", {550, 400}, {200, 3, 0}, {137.5, 100, 275, 200}},
        // An unknown scale mode shows all.
        {"unknown scale mode", {1100, 400}, {100, 7, 0}, {275, 0, 550, 400}},
    };
    for (const Case& c : cases) expectNear(shownStage(kStage, c.control, c.view), c.stage, c.what);
}

TEST(MovieViewTransform, StageOffsetAndDegenerateSizesStayUsable) {
    // A stage whose corner is not at the origin still lands where a plain one would.
    const swf::Rect offset{-2000, 9000, 400, 8400};
    expectNear(shownStage(offset, {1100, 400}, {}), {275, 0, 550, 400}, "offset stage");

    // A stage without area, or a control without size, never yields NaN or infinity.
    const swf::Rect flat{0, 0, 0, 0};
    const QTransform t = control::movieViewTransform(flat, {200, 100}, {});
    EXPECT_TRUE(std::isfinite(t.m11()) && std::isfinite(t.dx()) && std::isfinite(t.dy()));
    const QTransform none = control::movieViewTransform(kStage, {0, 0}, {});
    EXPECT_TRUE(std::isfinite(none.m11()) && std::isfinite(none.dx()));
    EXPECT_EQ(none.map(QPointF(5000, 5000)), QPointF(0, 0));
}

}  // namespace
