#pragma once

// Movies whose scripts steer clips: tags written with the SWF writer and the assembler, played
// by a real player with the script engine plugged in, the clock moving one frame interval a
// tick.

#include <memory>
#include <string>
#include <vector>

#include "script_fixture.h"
#include "swf/player/player.h"
#include "swf/script/script_engine.h"
#include "timeline_tags.h"

namespace swf::testing {

// A DoAction of assembled source.
Tag scriptTag(const std::string& source);
// A DoInitAction for a sprite.
Tag initActionTag(std::uint16_t spriteId, const std::string& source);
// ExportAssets of one character.
Tag exportTag(std::uint16_t id, const std::string& name);
// A named instance at (x, y) pixels, with optional clip event handlers (events, source).
Tag namedPlace(std::uint16_t depth, std::uint16_t characterId, const std::string& name,
               double x = 0, double y = 0,
               const std::vector<std::pair<std::uint32_t, std::string>>& events = {});

// A movie of these frames (version, 20 frames a second, 200x200 pixels).
Bytes clipMovie(int version, const std::vector<std::vector<Tag>>& frames);

class ClipRig {
  public:
    explicit ClipRig(const Bytes& swf, script::Settings settings = {});
    // Plays n ticks; returns every trace line so far, joined by newlines.
    std::string advance(int ticks);
    std::string traced() const { return host_.joined(); }
    Player& player() { return *player_; }
    script::ScriptEngine& engine() { return *engine_; }
    TraceHost& host() { return host_; }

  private:
    TraceHost host_;
    std::shared_ptr<const Movie> movie_;
    script::ScriptEngine* engine_ = nullptr;
    std::unique_ptr<Player> player_;
};

}  // namespace swf::testing
