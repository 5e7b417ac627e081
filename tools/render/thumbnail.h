#pragma once

// quelmar-render --thumbnail SIZE MOVIE OUT.png: the picture a file manager shows for a movie,
// made the way the desktop's thumbnailer entry asks for it.

#include <QImage>
#include <QSize>
#include <optional>
#include <string>

namespace swf {
struct Movie;
struct Rect;
}  // namespace swf

namespace quelmar_render {

// How many of the opening frames (ticks of the player) are tried for one that shows anything,
// and how long trying may take before the first one is kept.
constexpr int kThumbnailLookAhead = 10;
constexpr int kThumbnailBudgetMs = 400;
constexpr int kMaxThumbnailSize = 4096;

// The SIZE of --thumbnail: a whole number of pixels from 1 to kMaxThumbnailSize.
std::optional<int> parseThumbnailSize(const std::string& text);

// The stage fitted so that its longer side is `longest` pixels, or its own size (20 twips a
// pixel) when that is smaller: a thumbnail never grows a movie.
QSize thumbnailSize(const swf::Rect& stageTwips, int longest);

// False for a picture of one colour, such as a frame with nothing on the background.
bool showsAnything(const QImage& image);

// Plays the movie from its start and draws the first frame that shows anything (the first frame
// when none of the opening ones does), then writes it as a PNG. Nothing is written unless the whole
// picture is; returns 0, or 1 with a one-line message in `error`.
int writeThumbnail(const swf::Movie& movie, int longest, const std::string& output,
                   std::string& error);

}  // namespace quelmar_render
