#include "thumbnail.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "frame_output.h"
#include "playback.h"
#include "swf/format/movie.h"
#include "swf/player/player.h"
#include "swf/render/renderer.h"

namespace quelmar_render {

std::optional<int> parseThumbnailSize(const std::string& text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1 ||
        value > kMaxThumbnailSize)
        return std::nullopt;
    return value;
}

QSize thumbnailSize(const swf::Rect& stage, int longest) {
    const double w = std::max(1.0, stage.width() / 20.0), h = std::max(1.0, stage.height() / 20.0);
    const double f = std::min(1.0, longest / std::max(w, h));
    return QSize(std::clamp(int(std::lround(w * f)), 1, longest),
                 std::clamp(int(std::lround(h * f)), 1, longest));
}

bool showsAnything(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull()) return false;
    const QRgb first = rgb.pixel(0, 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        if (std::any_of(line, line + rgb.width(), [first](QRgb p) { return p != first; }))
            return true;
    }
    return false;
}

int writeThumbnail(const swf::Movie& movie, int longest, const std::string& output,
                   std::string& error) {
    QElapsedTimer clock;
    clock.start();
    auto shared = std::shared_ptr<const swf::Movie>(&movie, [](const swf::Movie*) {});
    // Played as quelmar-render plays: the fixed clock, seed and date; scripts' links, loads and
    // saves reach no one, and nothing they say is printed.
    swf::Renderer renderer(movie);
    PlaybackOptions options;
    options.bitmapDrawer = &renderer;
    Playback playback(shared, options);
    swf::Player& player = playback.player();
    renderer.showAttachedVideo(playback.attachedVideo());
    const QSize size = thumbnailSize(player.stageRect(), longest);
    const QTransform view = swf::Renderer::showAll(player.stageRect(), size);
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) {
        error = "not enough memory for a thumbnail";
        return 1;
    }
    QImage chosen;
    for (int tick = 0;; ++tick) {
        {
            QPainter painter(&picture);
            renderer.draw(painter, player, view, swf::render::Quality::High);
        }
        if (tick == 0) chosen = picture.copy();  // kept when no frame shows anything
        if (showsAnything(picture)) {
            chosen = picture;
            break;
        }
        if (tick + 1 >= kThumbnailLookAhead || clock.elapsed() > kThumbnailBudgetMs) break;
        // One frame interval on, scripts and all; a movie that stopped on a blank frame (waiting
        // for a click, say) is stepped on.
        const auto version = player.version();
        const int frame = player.currentFrame();
        playback.advance();
        if (!player.isPlaying() && player.version() == version && player.currentFrame() == frame)
            player.nextFrame();
        if (player.version() == version && player.currentFrame() == frame) break;  // at rest
    }
    const QByteArray png = pngBytes(chosen);
    QFile file(QString::fromStdString(output));
    if (png.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(png) != png.size() ||
        !file.flush()) {
        error = "cannot write " + output + ": " + file.errorString().toStdString();
        if (file.isOpen()) file.remove();
        return 1;
    }
    return 0;
}

}  // namespace quelmar_render
