#include "swf/player/player.h"

#include <algorithm>

namespace swf {

Player::Player(std::shared_ptr<const Movie> movie, PlayerLimits limits,
               std::unique_ptr<FrameScriptRunner> scripts)
    : movie_(std::move(movie)),
      scripts_(scripts ? std::move(scripts) : std::make_unique<SimpleFrameScripts>()) {
    context_.movie = movie_.get();
    context_.limits = limits;
    context_.scripts = scripts_.get();
    rootIndex_ = std::make_unique<TimelineIndex>(&movie_->timeline.frames);
    root_ = MovieClip::create(context_, *rootIndex_, movie_->header.frameCount, 0);
    context_.runScripts();
}

Player::~Player() {
    // Clips refer to the context; they go first.
    root_.reset();
}

Rgba Player::backgroundColor() const {
    return movie_->background.value_or(Rgba{255, 255, 255, 255});
}

void Player::advance() {
    ++context_.tick;
    root_->advanceTree(loop_);
    context_.runScripts();
}

void Player::gotoFrame(int frame) {
    root_->gotoFrame(frame);
    context_.runScripts();
}

bool Player::gotoLabel(std::string_view label) {
    const bool found = root_->gotoLabel(label);
    context_.runScripts();
    return found;
}

void Player::nextFrame() {
    gotoFrame(std::min(currentFrame() + 1, framesLoaded()));
    stop();
}

void Player::prevFrame() {
    gotoFrame(std::max(1, currentFrame() - 1));
    stop();
}

void Player::setFramesLoaded(int frames, bool complete) {
    rootIndex_->limitAvailableFrames(complete ? -1 : std::max(0, frames));
    root_->setLoading(!complete);
    if (root_->currentFrame() == 0) {
        // The first frame had not arrived when the player was made.
        root_->gotoFrame(1);
        context_.runScripts();
    }
}

void Player::setFrameScriptRunner(std::unique_ptr<FrameScriptRunner> runner) {
    scripts_ = std::move(runner);
    context_.scripts = scripts_.get();
}

}  // namespace swf
