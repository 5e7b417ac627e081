#pragma once

// swf::Player plays a decoded movie: it owns the main timeline's clip, steps it frame by frame,
// seeks to any frame, runs frame scripts, and offers what the renderer reads.
//
//   auto player = swf::Player(std::make_shared<swf::Movie>(swf::parseMovie(bytes)));
//   player.advance();                        // one frame at the movie's frame rate
//   renderer.draw(player.displayList(), ...);
//
// A movie still arriving is played as far as it has come: the loader keeps the Movie it grows
// alive in the shared pointer (an aliasing pointer into its MovieStream works) and reports each
// feed with setFramesLoaded().

#include <cstdint>
#include <memory>
#include <string_view>

#include "swf/format/movie.h"
#include "swf/player/display_list.h"
#include "swf/player/frame_script.h"
#include "swf/player/movie_clip.h"

namespace swf {

class Player {
  public:
    // The first frame is entered, and its scripts run, before the constructor returns; a
    // runner given here (instead of SimpleFrameScripts) already runs those.
    explicit Player(std::shared_ptr<const Movie> movie, PlayerLimits limits = {},
                    std::unique_ptr<FrameScriptRunner> scripts = nullptr);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    const Movie& movie() const { return *movie_; }
    Rect stageRect() const { return movie_->header.stage; }  // twips
    Rgba backgroundColor() const;                            // white if the movie sets none
    double frameRate() const { return movie_->header.frameRate(); }

    // The main timeline. Frames count from 1; currentFrame() is 0 until the first frame has
    // arrived.
    int currentFrame() const { return root_->currentFrame(); }
    int frameCount() const { return root_->frameCount(); }
    int framesLoaded() const { return root_->framesAvailable(); }
    bool isLoading() const { return root_->isLoading(); }
    bool isPlaying() const { return root_->isPlaying(); }
    bool loops() const { return loop_; }

    void play() { root_->play(); }
    void stop() { root_->stop(); }
    // Whether the main timeline goes back to its first frame after its last (or stops there).
    void setLoop(bool loop) { loop_ = loop; }

    // One tick: the main timeline moves on a frame if playing, every sprite on stage moves on
    // its own, then the scripts of the frames entered run.
    void advance();
    // Shows a frame of the main timeline (clamped to the frames loaded) with the display list
    // playing to it builds, keeping the instances that stay on stage, and runs its scripts.
    // Sprites that stay keep their own playheads and sprites placed anew start at their first
    // frame, as on any frame change; the seek does not step them. The playing state does not
    // change.
    void gotoFrame(int frame);
    bool gotoLabel(std::string_view label);
    // The step commands: the next or previous frame (no wrapping), then halt.
    void nextFrame();
    void prevFrame();

    // True when advance() would change anything: a playhead that would move or a playing
    // timeline that would stop. When false, a host need not tick.
    bool isAnimating() const { return root_->isAnimating(loop_); }
    // Grows with every change to what is drawn; equal versions draw equal pictures.
    std::uint64_t version() const { return context_.version; }

    const DisplayList& displayList() const { return root_->displayList(); }
    MovieClip& root() { return *root_; }

    // Streaming: `frames` whole frames of the main timeline are in; `complete` once no more
    // will come. A player made this way starts on its first frame as soon as it arrives.
    void setFramesLoaded(int frames, bool complete);

    // The dictionary, for drawing: definitions by character id, typed.
    const Definition* definition(std::uint16_t id) const { return movie_->dictionary.find(id); }
    template <class T>
    const T* definitionAs(std::uint16_t id) const {
        return movie_->dictionary.get<T>(id);
    }

    const PlayerWarnings& warnings() const { return context_.warnings; }

    // Replaces the runner of frame scripts (by default SimpleFrameScripts).
    void setFrameScriptRunner(std::unique_ptr<FrameScriptRunner> runner);

  private:
    std::shared_ptr<const Movie> movie_;
    std::unique_ptr<FrameScriptRunner> scripts_;
    PlayerContext context_;
    std::unique_ptr<TimelineIndex> rootIndex_;
    std::shared_ptr<MovieClip> root_;
    bool loop_ = true;
};

}  // namespace swf
