/*
 * Reads the bundled intro.swf from the examples directory, with no window or player, and checks
 * its warnings, stage size, frame count and shapes.
 */
#include "control/flash_control.h"
#include "control/movie_file.h"
#include "qt_print.h"
#include "swf/format/definitions.h"
#include "swf/format/movie.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The movie `./setup.sh play` opens must stay a clean, visible movie.
TEST(ExampleMovie, TheBundledMovieIsCleanAndHasShapesOverSeveralFrames) {
    const auto path = std::filesystem::path(QUELMAR_EXAMPLES_DIR) / "intro.swf";
    const auto movie = control::readMovieFile(QString::fromStdString(path.string()));
    const control::MovieInfo info = control::movieInfo(*movie, {});
    EXPECT_TRUE(movie->warnings.empty());
    EXPECT_EQ(info.stage, QRectF(0, 0, 480, 320));
    EXPECT_GT(info.frameCount, 1);
    EXPECT_EQ(movie->timeline.frames.size(), static_cast<std::size_t>(info.frameCount));
    int shapes = 0;
    // A lookup gives null when the id does not name a shape, so each id adds 0 or 1 and four
    // shapes under other ids would not pass.
    for (std::uint16_t id = 1; id <= 4; ++id)
        shapes += movie->dictionary.get<swf::ShapeDefinition>(id) != nullptr;
    EXPECT_EQ(shapes, 4);
}

}  // namespace
