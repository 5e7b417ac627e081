#include "stream_scene.h"

#include <QPainter>
#include <algorithm>

#include "as_compiler.h"
#include "swf/format/movie.h"
#include "timeline_tags.h"
#include "video_writer.h"

namespace swf::testing {

StreamScene::StreamScene(const std::string& source, int width, int height) {
    MovieBuilder b;
    b.version(8).frameRate(10).stage(Rect{0, width * 20, 0, height * 20});
    b.background(255, 255, 255);
    Place screen;
    screen.depth = 1;
    screen.characterId = 1;
    screen.name = "screen";
    addFrame(b, {{kDefineVideoStream,
                  defineVideoStream(1, 0, std::uint16_t(width), std::uint16_t(height), 2)},
                 placeTag(screen),
                 actionTag(compileActions(source))});
    addFrame(b, {actionTag(compileActions("stop();"))});
    movie_ = std::make_shared<const Movie>(parseMovie(b.build()));
    script::Settings settings;
    settings.swfVersion = 8;
    auto engine = std::make_unique<script::ScriptEngine>(movie_, settings, *this);
    // The classes are in place before the first frame's script runs.
    video_ = std::make_unique<video::ScriptVideo>(engine->vm(), *this);
    player_ = std::make_unique<Player>(movie_, PlayerLimits{}, std::move(engine));
    renderer_ = std::make_unique<Renderer>(*movie_);
    renderer_->showAttachedVideo(&video_->attached());
}

StreamScene::~StreamScene() {
    renderer_.reset();
    video_.reset();  // before the machine it serves, which the player owns
}

int StreamScene::openStream(const std::string& url) {
    open_[nextId_] = {url, 0};
    return nextId_++;
}

void StreamScene::cancelStream(int id) {
    open_.erase(id);
}

void StreamScene::deliver() {
    for (auto it = open_.begin(); it != open_.end();) {
        const auto file = files.find(it->second.url);
        if (file == files.end()) {
            video_->ended(it->first, false);
            it = open_.erase(it);
            continue;
        }
        const Bytes& bytes = file->second;
        const std::size_t n = std::min(piece, bytes.size() - it->second.sent);
        video_->received(it->first, std::span(bytes).subspan(it->second.sent, n),
                         std::int64_t(bytes.size()));
        it->second.sent += n;
        if (it->second.sent < bytes.size()) {
            ++it;
            continue;
        }
        video_->ended(it->first, true);
        it = open_.erase(it);
    }
}

void StreamScene::advance(int ticks) {
    for (int i = 0; i < ticks; ++i) {
        deliver();
        video_->tick();
        clockMs_ += 100;
        player_->advance();
    }
}

QImage StreamScene::render(Renderer::Quality quality) {
    const swf::Rect stage = player_->stageRect();
    QImage image(int(stage.width() / 20), int(stage.height() / 20),
                 QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    renderer_->draw(painter, *player_, Renderer::actualSize(stage), quality);
    return image;
}

}  // namespace swf::testing
