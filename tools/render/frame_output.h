#pragma once

// The picture-writing half of quelmar-render: reading the size, quality and frame options,
// playing a movie to the frames asked for without waiting in real time, and writing each as a
// PNG that depends on nothing but the movie and the options.

#include <QImage>
#include <QSize>
#include <optional>
#include <ostream>
#include <string>

#include <vector>

#include "input_script.h"
#include "swf/render/paint_context.h"

namespace swf {
struct Movie;
}

namespace quelmar_render {

struct FrameRange {
    int first = 1, last = 1;
};

// "WxH" with both from 1 to kMaxSide and at most kMaxPixels in all.
std::optional<QSize> parseSize(const std::string& text);
std::optional<swf::render::Quality> parseQuality(const std::string& text);
// "N" for --frame, "A-B" for --frames; frames count from 1 and A <= B.
std::optional<int> parseFrame(const std::string& text);
std::optional<FrameRange> parseFrameRange(const std::string& text);

constexpr int kMaxSide = 16384;
constexpr long long kMaxPixels = 1LL << 26;

// Checks that a file name pattern holds exactly one integer conversion (%d, %03d, %i, %u) and
// no other conversion; "%%" stands for a percent sign.
bool validFramePattern(const std::string& pattern);
std::string framePath(const std::string& pattern, int frame);

// The image size for a stage: the stage at 20 twips per pixel, or the given size. A stage too
// large for kMaxPixels is scaled down to fit (and `scaled` set).
QSize outputSize(const swf::Movie& movie, const std::optional<QSize>& size, bool* scaled = nullptr);

struct RenderJob {
    FrameRange frames;
    bool range = false;         // --frames: `output` is a pattern
    std::string output;         // PNG path or pattern
    std::optional<QSize> size;  // --size
    swf::render::Quality quality = swf::render::Quality::High;
    bool pictures = true;                      // false: play and trace only
    std::optional<double> dateMs;              // the date scripts see
    std::ostream* trace = nullptr;             // trace() lines
    std::ostream* notices = nullptr;           // scripts stopped
    std::string movieSource;                   // the movie's path: its loads resolve against it
    std::optional<std::string> sharedObjects;  // --shared-objects DIR
    std::ostream* requests = nullptr;          // what getURL and fscommand would do
    std::string audio;                         // a WAV path: the ticks' sound goes there
    std::vector<InputEvent> input;             // delivered before the ticks they name
};

// Plays the movie from its start to each tick of the job and writes what it shows. Returns the
// process exit code: 0, or 1 with a one-line message in `error`.
int renderFrames(const swf::Movie& movie, const RenderJob& job, std::string& error);

// The PNG bytes of an image, without anything that changes from run to run.
QByteArray pngBytes(const QImage& image);

}  // namespace quelmar_render
