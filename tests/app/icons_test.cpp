/*
 * Draws the frame, movie and support icons and checks their size, a drawn middle, a clear corner
 * and that no two are the same picture.
 */
#include "resources/icons.h"
#include "qt_test_application.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

TEST(Icons, TheFrameMovieAndSupportIconsAreDrawnAndDiffer) {
    // Qt needs its application object before it can make pixmaps, and a plain TEST has no fixture
    // to create one.
    host::testing::ensureQtApplication();
    const QImage images[] = {resources::iconImage(resources::frameIcon()).toImage(),
                             resources::iconImage(resources::movieIcon()).toImage(),
                             resources::iconImage(resources::supportIcon()).toImage()};
    for (const QImage& image : images) {
        // Stops here on a wrong size, because the pixel reads below need a point at 16, 16.
        ASSERT_EQ(image.size(), QSize(32, 32));
        EXPECT_GT(image.pixelColor(16, 16).alpha(), 0) << "the middle is drawn";
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "the corner stays clear";
    }
    EXPECT_NE(images[0], images[1]);
    EXPECT_NE(images[0], images[2]);
    EXPECT_NE(images[1], images[2]);
}

}  // namespace
