#pragma once

// A movie played as quelmar-render plays it: from its start, scripts and events running, one
// tick per frame interval, with nothing that changes from run to run - the clock moves one
// frame interval a tick from 0, random numbers come from a fixed seed, and the date is fixed.

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "control/movie_links.h"
#include "control/movie_loading.h"
#include "swf/player/player.h"
#include "swf/script/script_engine.h"

namespace quelmar_render {

// The date scripts see when none is given: 2000-01-01 00:00:00 UTC.
constexpr double kDefaultDateMs = 946684800000.0;

struct PlaybackOptions {
    std::optional<double> dateMs;     // --date, milliseconds since 1970
    std::ostream* trace = nullptr;    // --trace: where trace() lines go
    std::ostream* notices = nullptr;  // scripts stopped for time or memory
    // The movie's own path or address: its loads resolve against it. Empty: nothing loads.
    std::string movieSource;
    // --shared-objects: where SharedObjects are kept; unset: memory, for this run only.
    std::optional<std::string> sharedObjects;
    std::ostream* requests = nullptr;  // what getURL and fscommand would do
    // What the movie's bitmaps draw with (the renderer that draws the frames); null: nothing.
    swf::BitmapDrawer* bitmapDrawer = nullptr;
};

class Playback : public swf::script::ScriptHost {
  public:
    Playback(std::shared_ptr<const swf::Movie> movie, const PlaybackOptions& options);
    ~Playback() override;
    swf::Player& player() { return *player_; }
    // The tick shown now: 1 once the first frame is built.
    int tick() const { return tick_; }
    // One frame interval on.
    void advance();
    // What the movie's scripts show in its video instances (NetStreams), for the renderer.
    const swf::video::AttachedVideos* attachedVideo() const {
        return loading_ ? loading_->attachedVideo() : nullptr;
    }
    // NetStreams' sound plays through this (quelmar-render --audio), on the fixed clock.
    void playVideoSoundThrough(std::shared_ptr<swf::sound::MovieSound> sound) {
        if (loading_) loading_->setVideoSound({[sound] { return sound; }, 0, false});
    }

  private:
    void trace(std::string_view line) override;
    void notice(std::string_view message) override;
    double elapsedMs() override;
    void fsCommand(std::string_view command, std::string_view args) override;
    void getUrl(std::string_view url, std::string_view target, int method, bool loadTarget,
                bool loadVariables) override;

    PlaybackOptions options_;
    double intervalMs_;
    int tick_ = 1;
    std::unique_ptr<control::PrintingMovieRequests> requests_;
    std::unique_ptr<swf::Player> player_;
    // After the player: it goes first, while the machine it uses is still there.
    std::unique_ptr<control::MovieLoading> loading_;
};

// "2026-12-22", "2026-12-22T10:30:00" (UTC) or milliseconds since 1970.
std::optional<double> parseDate(const std::string& text);

}  // namespace quelmar_render
