#pragma once

// A movie playing FLV files through the script classes of video, with no network: its first
// frame holds a Video instance named "screen" filling the stage and a script (ActionScript
// source); a real player with the script engine and swf::video::ScriptVideo plays it at 10
// frames a second, and the renderer draws it at one pixel per 20 twips. The streams the script
// plays are files held here, handed over `piece` bytes a tick, as a download would.

#include <QImage>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "swf/player/player.h"
#include "swf/render/renderer.h"
#include "swf/script/script_engine.h"
#include "swf/video/script_video.h"
#include "swf_writer.h"

namespace swf::testing {

class StreamScene : public script::ScriptHost, public video::StreamLoader {
  public:
    StreamScene(const std::string& source, int width, int height);
    ~StreamScene() override;

    std::map<std::string, Bytes> files;  // by address; others are not found
    std::size_t piece = std::numeric_limits<std::size_t>::max();

    // Each tick: bytes arrive, the streams' clocks move (ScriptVideo::tick), the player steps.
    void advance(int ticks);
    QImage render(Renderer::Quality quality = Renderer::Quality::High);
    // Trace lines since the last call.
    std::vector<std::string> takeLines() { return std::exchange(lines_, {}); }
    video::ScriptVideo& video() { return *video_; }

  private:
    void trace(std::string_view line) override { lines_.emplace_back(line); }
    double elapsedMs() override { return clockMs_; }
    int openStream(const std::string& url) override;
    void cancelStream(int id) override;
    void deliver();

    std::vector<std::string> lines_;
    double clockMs_ = 0;
    std::shared_ptr<const Movie> movie_;
    std::unique_ptr<Player> player_;
    std::unique_ptr<video::ScriptVideo> video_;
    std::unique_ptr<Renderer> renderer_;
    struct Open {
        std::string url;
        std::size_t sent = 0;
    };
    std::map<int, Open> open_;
    int nextId_ = 1;
};

}  // namespace swf::testing
