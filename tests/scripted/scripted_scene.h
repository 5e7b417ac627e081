#pragma once

// Scenes that scripts draw: a movie of one frame whose script (ActionScript source, compiled
// by as_compiler.h) runs in a real player with the script engine, drawn by the renderer at one
// pixel per 20 twips on a white stage.

#include <QColor>
#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "swf/player/player.h"
#include "swf/render/renderer.h"
#include "swf/script/script_engine.h"
#include "timeline_tags.h"

namespace swf::testing {

// Keeps the trace lines; the clock is the ticks played.
class SceneHost : public script::ScriptHost {
  public:
    void trace(std::string_view line) override { lines.emplace_back(line); }
    double elapsedMs() override { return clockMs; }
    // Loads asked for: "url -> target".
    void getUrl(std::string_view url, std::string_view target, int, bool, bool) override {
        loads.push_back(std::string(url) + " -> " + std::string(target));
    }
    std::vector<std::string> lines;
    std::vector<std::string> loads;
    double clockMs = 0;
};

class ScriptedScene {
  public:
    // `tags` come before the script in the first frame (definitions, placements).
    explicit ScriptedScene(const std::string& source, int width = 100, int height = 100,
                           std::vector<Tag> tags = {}, int version = 8);

    Player& player() { return *player_; }
    script::ScriptEngine& engine() { return *engine_; }
    const SceneHost& host() const { return host_; }
    // Every trace line so far, each ended by a newline.
    std::string traced() const;
    // Plays n more ticks.
    void advance(int ticks);
    QImage render(Renderer::Quality quality = Renderer::Quality::High, double zoom = 1.0);
    const render::RenderWarnings& warnings() const { return renderer_->warnings(); }

  private:
    SceneHost host_;
    std::shared_ptr<const Movie> movie_;
    std::unique_ptr<Renderer> renderer_;  // outlives the player, whose scripts draw with it
    script::ScriptEngine* engine_ = nullptr;
    std::unique_ptr<Player> player_;
};

// The colour of a pixel, without alpha.
inline QColor at(const QImage& image, int x, int y) {
    return QColor(image.pixel(x, y)).toRgb();
}
// True when every channel is within `tolerance` of the expected colour.
bool near(const QColor& actual, const QColor& expected, int tolerance = 8);
// The largest channel difference between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b);

}  // namespace swf::testing
