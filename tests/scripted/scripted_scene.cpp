#include "scripted_scene.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "as_compiler.h"
#include "swf/format/movie.h"
#include "swf/render/edit_text_instance.h"

namespace swf::testing {

ScriptedScene::ScriptedScene(const std::string& source, int width, int height,
                             std::vector<Tag> tags, int version) {
    MovieBuilder b;
    b.version(version).frameRate(20).stage(Rect{0, width * 20, 0, height * 20});
    b.background(255, 255, 255);
    tags.push_back(actionTag(compileActions(source)));
    addFrame(b, tags);
    movie_ = std::make_shared<const Movie>(parseMovie(b.build()));
    script::Settings settings;
    settings.swfVersion = version;
    // The renderer comes first: the first frame's scripts may draw into bitmaps with it.
    renderer_ = std::make_unique<Renderer>(*movie_);
    auto engine = std::make_unique<script::ScriptEngine>(movie_, settings, host_);
    engine->setBitmapDrawer(renderer_.get());
    engine_ = engine.get();
    player_ = std::make_unique<Player>(movie_, PlayerLimits{}, std::move(engine),
                                       StartState::Playing, render::makeTextMeasurer(movie_));
}

std::string ScriptedScene::traced() const {
    std::string out;
    for (const auto& l : host_.lines) out += l + "\n";
    return out;
}

void ScriptedScene::advance(int ticks) {
    for (int i = 0; i < ticks; ++i) {
        host_.clockMs += 1000.0 / player_->frameRate();
        player_->advance();
    }
}

QImage ScriptedScene::render(Renderer::Quality quality, double zoom) {
    const swf::Rect stage = player_->stageRect();
    QImage image(int(stage.width() / 20 * zoom), int(stage.height() / 20 * zoom),
                 QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    renderer_->draw(painter, *player_,
                    Renderer::actualSize(stage) * QTransform::fromScale(zoom, zoom), quality);
    return image;
}

bool near(const QColor& actual, const QColor& expected, int tolerance) {
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

int largestDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return worst;
}

}  // namespace swf::testing
