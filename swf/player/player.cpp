/*
 * Drives a movie from outside. Calls such as advance, the pointer events and the seeks open a step
 * with beginStep, change state, then let runPhases carry out what was queued. Loading and
 * unloading can also be asked for by a running script, so those calls open a step only when
 * context_ is not already running one. levels_ owns the root instances, and root_ is a plain
 * pointer into level 0, which is therefore emptied but never erased while the player lives. Stage
 * settings come from scripts or from the host, and only script requests raise the change counter.
 */
#include "swf/player/player.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ranges>

#include "swf/player/hit_test.h"

namespace swf {
namespace {

// Touches only A to Z, so the bytes of non-ASCII names pass through unchanged whatever the locale.
// The folded export index and its lookups both go through here and must keep agreeing.
std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// The classic player keeps the alignment letters it knows, in the order L, T, R, B.
std::string alignLetters(std::string_view align) {
    // The outer loop fixes the order and the break drops repeats, in either case of letter: "btxb"
    // becomes "TB". Two spellings of one alignment thus compare equal afterwards.
    std::string kept;
    for (const char c : {'L', 'T', 'R', 'B'})
        for (const char a : align)
            if (std::toupper(static_cast<unsigned char>(a)) == c) {
                kept += c;
                break;
            }
    return kept;
}

}  // namespace

Player::Player(std::shared_ptr<const Movie> movie, PlayerLimits limits,
               std::unique_ptr<ScriptRunner> scripts, StartState start,
               std::shared_ptr<TextMeasurer> textMeasurer, StageView view)
    : movie_(std::move(movie)),
      scripts_(scripts ? std::move(scripts) : std::make_unique<SimpleFrameScripts>()),
      textMeasurer_(std::move(textMeasurer)) {
    context_.movie = movie_.get();
    context_.textMeasurer = textMeasurer_.get();
    context_.limits = limits;
    context_.scripts = scripts_.get();
    // The host's view, before any script: nothing has been heard yet, so nothing is told.
    bool modeChanged = false;
    changeScaleMode(view.scaleMode, modeChanged);
    stage_.align = alignLetters(view.align);
    // A view that is not finite or is negative leaves viewSize_ at -1, which stageSize takes as
    // not known yet.
    if (std::isfinite(view.width) && std::isfinite(view.height) && view.width >= 0 &&
        view.height >= 0)
        viewSize_ = {std::round(view.width), std::round(view.height)};
    // The index points into the movie's own frame list, which movie_ keeps alive; movie_ is
    // declared first and so outlives it.
    rootIndex_ = std::make_unique<TimelineIndex>(&movie_->timeline.frames);
    // At this point root_ and the input objects are still null: a runner may keep the reference it
    // gets here, but must not reach for the timeline through it yet.
    scripts_->attached(*this);
    context_.beginStep();

    auto level0 = std::make_unique<DisplayObject>();
    DisplayObject& root = *level0;
    root.definition = &emptyClipDefinition();
    root.id = context_.nextInstanceId++;
    root.context_ = &context_;
    root.handle_ = context_.registry.add(&root);
    root.clip_ = std::make_unique<MovieClip>(context_, root, rootIndex_.get(),
                                             movie_->header.frameCount, 0, movie_, 0);
    root_ = root.clip_.get();
    // Set before the first frame is entered, so that a stop or play in that frame's scripts
    // overrides the start state.
    root_->playing_ = start == StartState::Playing;
    levels_.objects_.emplace(0, std::move(level0));
    pointer_ = std::make_unique<PointerInput>(context_, levels_);
    drag_ = std::make_unique<PointerDrag>(context_);
    text_ = std::make_unique<TextInput>(context_, levels_);
    focus_ = std::make_unique<FocusInput>(context_, levels_);
    // Told only once the instance is registered, on its level and the input objects exist, so a
    // runner calling back finds them all. The argument 0 of enterFrame below is the first frame,
    // which currentFrame reports as 1.
    scripts_->instanceCreated(root);
    context_.queueLoad(root);
    root_->enterFrame(0, FrameEntry::Played);
    context_.runPhases();
}

Player::~Player() {
    // Tearing down tells nobody: the runner and the observers may be gone.
    context_.scripts = nullptr;
    context_.media.clear();
    // root_ points to nothing from here on. The input objects and context_ are still alive while
    // the instances go.
    levels_.objects_.clear();
}

Rgba Player::backgroundColor() const {
    return movie_->background.value_or(Rgba{255, 255, 255, 255});
}

// The order matters: the tick number rises before any playhead moves, playheads move before
// enterFrame is queued, and scripts run only after that, seeing every timeline at its new frame.
void Player::advance() {
    sounds_.frameShown();
    context_.beginStep();
    ++context_.tick;
    // What is dragged is where the pointer is before anything of the frame happens.
    if (drag_->target()) drag_->follow(pointer_->lastPosition());
    root_->step(loop_);
    // Loaded levels play on as the first does, always looping.
    for (auto& [number, level] : levels_.objects_)
        if (number != 0 && level->clip_) level->clip_->step(true);
    // Only clips that play with more than one frame move; the rest of the stage costs nothing.
    for (InstanceHandle handle : context_.steppingClips()) {
        DisplayObject* clip = find(handle);
        // A clip born in this tick already shows its first frame and waits: in tick 8, one with
        // bornTick_ 7 moves, one with bornTick_ 8 first moves in tick 9.
        if (clip && clip->clip_ && clip->bornTick_ < context_.tick) clip->clip_->step(true);
    }
    context_.queueEnterFrames();
    context_.runPhases();
    // The scripts just run may have changed what lies under a still pointer. The handlers this
    // causes need a second run of the phases, still within the same step.
    if (pointer_->inside()) {
        pointer_->refresh();
        context_.runPhases();
    }
}

void Player::pointerMove(double x, double y) {
    context_.beginStep();
    // The dragged instance moves first, so that pointer_ then looks at the stage with it in its
    // new place.
    if (drag_->target()) drag_->follow({x, y});
    textEdited(text_->drag({x, y}));
    pointer_->move({x, y});
    context_.runPhases();
}

void Player::pointerDown(bool extendSelection) {
    context_.beginStep();
    if (auto at = pointer_->position()) {
        // A field clicked into has the keyboard focus too (Selection hears it); a click
        // elsewhere takes it from a field.
        DisplayObject* focused = focus_->focused();
        if (text_->press(*at, extendSelection)) {
            focus_->setFocus(text_->focus(), false);
        } else if (focused && focused->kind() == InstanceKind::EditText) {
            focus_->setFocus(nullptr, false);
        }
    }
    // Done even when the pointer has no position: the text is left alone then, but the rectangle
    // still goes and pointer_ still hears the press.
    focus_->hideRect();
    pointer_->press();
    context_.runPhases();
}

void Player::pointerUp() {
    context_.beginStep();
    // A click on a link of a field's text (press and release on the same link) follows it.
    if (const auto link = text_->release(pointer_->position()); link && context_.scripts)
        context_.scripts->textLink(*link->field, link->url, link->target);
    pointer_->release();
    context_.runPhases();
}

void Player::pointerLeave() {
    context_.beginStep();
    pointer_->leave();
    context_.runPhases();
}

void Player::pointerWheel(int delta) {
    if (delta == 0) return;
    context_.beginStep();
    DisplayObject* under = nullptr;
    if (const auto at = pointer_->position()) {
        HitBudget budget;
        HitTester tester(context_, budget);
        under = tester.topmostShown(levels_, *at);
        // What scrolls is a text field, or the clip holding what the pointer is on.
        while (under && !under->isSprite() && under->kind() != InstanceKind::EditText)
            under = under->parent();
        scrollTextByWheel(*at, delta);
    }
    // Queued with a null target too, when the pointer is off the stage or no clip or field is
    // under it.
    context_.queueMouseWheel(delta, under);
    context_.runPhases();
}

bool Player::spendStepWork(std::size_t units) {
    if (context_.spend(units)) return true;
    ++context_.warnings.scriptsCutOff;
    return false;
}

Cursor Player::cursor() const {
    if (scripts_->hidesCursor()) return Cursor::Hidden;
    DisplayObject* target = pointer_->target();
    const ButtonState state = pointer_->targetState();
    // A button pressed and then left with the button held is still the target, but its state is
    // neither of these, so the hand goes and the text checks decide.
    const bool on = state == ButtonState::OverUp || state == ButtonState::OverDown;
    if (target && on && scripts_->usesHandCursor(*target)) return Cursor::Hand;
    if (isOverTextLink()) return Cursor::Hand;
    if (isOverSelectableText()) return Cursor::IBeam;
    return Cursor::Arrow;
}

void Player::startDrag(DisplayObject& instance, bool lockCenter, std::optional<DragBounds> bounds) {
    // The handle must lead back to this very object. An instance that has left the stage is
    // ignored and a drag in progress goes on.
    if (find(instance.handle()) != &instance) return;
    drag_->start(instance, lockCenter, bounds, pointer_->lastPosition());
}

DisplayObject* Player::dropTarget(const DisplayObject& dragged) {
    if (drag_->last() != &dragged) return nullptr;
    HitBudget budget;
    HitTester tester(context_, budget);
    return tester.topmostShown(levels_, pointer_->lastPosition(), &dragged);
}

bool Player::hitsShape(const DisplayObject& instance, HitPoint stage) {
    HitBudget budget;
    HitTester tester(context_, budget);
    return tester.hitsAtStage(instance, stage);
}

DisplayObject* Player::instanceAt(HitPoint stage) {
    HitBudget budget;
    HitTester tester(context_, budget);
    return tester.topmostShown(levels_, stage);
}

void Player::runStep(const std::function<void()>& work) {
    // Opens a step without asking whether one is running, unlike the loading calls, so it is for
    // callers outside any step.
    context_.beginStep();
    work();
    context_.runPhases();
}

namespace {

bool noScale(const std::string& mode) {
    // The length is checked first because std::equal reads as many characters of the literal as
    // mode has.
    return mode.size() == 7 && std::equal(mode.begin(), mode.end(), "noscale", [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

}  // namespace

bool Player::changeScaleMode(const std::string& mode, bool& changed) {
    // Names the classic player does not know leave the mode as it was.
    std::string lower = mode;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const char* const lowerNames[] = {"showall", "noborder", "exactfit", "noscale"};
    // Matches lowerNames index by index. The mode is stored in this spelling, which makes the
    // plain comparison below enough to detect a repeat.
    static const char* const names[] = {"showAll", "noBorder", "exactFit", "noScale"};
    changed = false;
    for (std::size_t i = 0; i < 4; ++i) {
        if (lower != lowerNames[i]) continue;
        if (stage_.scaleMode == names[i]) return false;
        changed = true;
        // The size must be read before the mode changes. With a 550x400 movie in an 800x600 view,
        // showAll to noScale changes both mode and size; showAll to exactFit changes the mode
        // alone, so the result is false.
        const std::pair<double, double> before = stageSize();
        stage_.scaleMode = names[i];
        return stageSize() != before;
    }
    return false;
}

void Player::setStageScaleMode(std::string mode) {
    bool changed = false;
    const bool resized = changeScaleMode(mode, changed);
    if (!changed) return;
    // Counted even when the size stays the same, since the host has to see the new mode. The
    // runner hears of a new size at once, in whatever step the caller is in.
    ++stage_.changes;
    if (resized && scripts_) scripts_->stageResized();
}

void Player::setViewScaleMode(std::string mode) {
    bool changed = false;
    if (changeScaleMode(mode, changed) && scripts_) scripts_->stageResized();
}

void Player::setStageAlign(std::string align) {
    std::string kept = alignLetters(align);
    // Compared after normalizing, so asking for "TL" while "LT" is set is no new request.
    if (kept == stage_.align) return;
    stage_.align = std::move(kept);
    ++stage_.changes;
}

void Player::setViewAlign(std::string align) {
    stage_.align = alignLetters(align);
}

void Player::setViewSize(double widthPx, double heightPx) {
    if (!std::isfinite(widthPx) || !std::isfinite(heightPx)) return;
    // Negative sizes become 0, which counts as known: once the host has given a size, it cannot
    // return to unknown.
    const std::pair<double, double> size{std::max(0.0, std::round(widthPx)),
                                         std::max(0.0, std::round(heightPx))};
    if (size == viewSize_) return;
    const std::pair<double, double> before = stageSize();
    viewSize_ = size;
    // Outside noScale the size is kept but nobody is told; a later switch to noScale finds it in
    // viewSize_ and reports the change then.
    if (stageSize() == before || !scripts_) return;
    context_.beginStep();
    scripts_->stageResized();
    context_.runPhases();
}

std::pair<double, double> Player::stageSize() const {
    if (noScale(stage_.scaleMode) && viewSize_.first >= 0) return viewSize_;
    const Rect& stage = movie_->header.stage;
    // Twips to pixels: a stage 11000 twips wide is 550 pixels.
    return {stage.width() / 20.0, stage.height() / 20.0};
}

void Player::gotoFrame(int frame) {
    context_.beginStep();
    root_->gotoFrame(frame);
    context_.runPhases();
}

bool Player::gotoLabel(std::string_view label) {
    context_.beginStep();
    const bool found = root_->gotoLabel(label);
    context_.runPhases();
    return found;
}

void Player::nextFrame() {
    // The seek runs the frame's scripts before stop, so a play in them does not last. On frame 10
    // of 10 loaded, min(11, 10) stays at 10 and the movie just halts.
    gotoFrame(std::min(currentFrame() + 1, framesLoaded()));
    stop();
}

void Player::prevFrame() {
    gotoFrame(std::max(1, currentFrame() - 1));
    stop();
}

bool Player::isAnimating() const {
    // Mirrors what advance steps, with the same loop flags: root_ by loop_, the other levels
    // always looping. Anything new that advance moves must be asked about here, or a host may stop
    // ticking too early.
    if (root_->wouldStep(loop_) || context_.anyClipSteps() || context_.anyEnterFrame() ||
        scripts_->wantsTicks())
        return true;
    return std::ranges::any_of(levels_.objects_, [](const auto& entry) {
        return entry.first != 0 && entry.second->clip_ && entry.second->clip_->wouldStep(true);
    });
}

DisplayObject* Player::loadMovie(DisplayObject& clip, std::shared_ptr<const Movie> movie,
                                 int framesLoaded) {
    if (!clip.isSprite() || !clip.clip_ || !movie || find(clip.handle()) != &clip) return nullptr;
    // A script's call joins the step in progress, whose phases will pick up the queued work;
    // starting them again from inside would nest them.
    const bool outside = !context_.running();
    if (outside) context_.beginStep();
    clip.clip_->replaceContent(std::move(movie), framesLoaded);
    if (outside) context_.runPhases();
    return &clip;
}

DisplayObject* Player::loadLevel(int number, std::shared_ptr<const Movie> movie, int framesLoaded) {
    if (number < 0 || number > kMaxLevel || !movie) return nullptr;
    if (number == 0) return loadMovie(*levels_.objects_.at(0), std::move(movie), framesLoaded);
    // An existing level is taken down rather than reused, so the new one has a fresh id and
    // handle, and old handles do not lead to it.
    unloadLevel(number);
    auto made = std::make_unique<DisplayObject>();
    DisplayObject& level = *made;
    level.definition = &emptyClipDefinition();
    level.depth = number;
    level.id = context_.nextInstanceId++;
    level.context_ = &context_;
    level.handle_ = context_.registry.add(&level);
    level.bornTick_ = context_.tick;
    ++context_.instances;
    // Starts as an empty clip of one frame under the first movie; loadMovie below swaps in the
    // real content. It must be registered and in levels_ by then, because loadMovie refuses an
    // instance that find does not return.
    level.clip_ = std::make_unique<MovieClip>(context_, level, nullptr, 1, 0, movie_, 0);
    levels_.objects_.emplace(number, std::move(made));
    if (context_.scripts) context_.scripts->instanceCreated(level);
    return loadMovie(level, std::move(movie), framesLoaded);
}

void Player::unloadMovie(DisplayObject& clip) {
    if (!clip.isSprite() || !clip.clip_ || find(clip.handle()) != &clip) return;
    // No parent and a depth other than 0 means a loaded level, whose depth is its number. Level 0
    // fails this test and is emptied below, which also keeps unloadLevel(0) and this method from
    // calling each other forever.
    if (!clip.parent() && clip.depth != 0) {
        unloadLevel(clip.depth);
        return;
    }
    const bool outside = !context_.running();
    if (outside) context_.beginStep();
    clip.clip_->replaceContent(nullptr, -1);
    if (outside) context_.runPhases();
}

void Player::unloadLevel(int number) {
    if (number == 0) {
        unloadMovie(root_->instance());
        return;
    }
    auto it = levels_.objects_.find(number);
    if (it == levels_.objects_.end()) return;
    const bool outside = !context_.running();
    if (outside) context_.beginStep();
    // Taken out of the map first, so the number is free while the tree is destroyed. The object
    // itself lives until this function returns, after the phases have run.
    std::unique_ptr<DisplayObject> level = std::move(it->second);
    levels_.objects_.erase(it);
    level->clip_->destroyTree(*level);
    if (outside) context_.runPhases();
}

void Player::setLoadProgress(DisplayObject& clip, int framesLoaded, bool complete,
                             std::int64_t bytesLoaded) {
    if (!clip.clip_ || find(clip.handle()) != &clip) return;
    const bool outside = !context_.running();
    if (outside) context_.beginStep();
    clip.clip_->setLoadProgress(framesLoaded, complete, bytesLoaded);
    if (outside) context_.runPhases();
}

DisplayObject* Player::level(int number) const {
    auto it = levels_.objects_.find(number);
    return it == levels_.objects_.end() ? nullptr : it->second.get();
}

std::optional<std::uint16_t> Player::exportedCharacter(std::string_view name,
                                                       bool caseSensitive) const {
    // The number of exports is the whole test for a stale index: 3 indexed and 5 in the movie
    // rebuilds both maps from scratch.
    if (exportsIndexed_ != movie_->exports.size()) {
        exportsExact_.clear();
        exportsFolded_.clear();
        for (const AssetName& asset : movie_->exports) {
            exportsExact_.try_emplace(asset.name, asset.id);
            // try_emplace keeps the first entry: with "Ball" as 4 and then "ball" as 9, the exact
            // map holds both, while a lookup ignoring case gives 4.
            exportsFolded_.try_emplace(lowerAscii(asset.name), asset.id);
        }
        exportsIndexed_ = movie_->exports.size();
    }
    const auto& names = caseSensitive ? exportsExact_ : exportsFolded_;
    auto it = names.find(caseSensitive ? std::string(name) : lowerAscii(name));
    if (it == names.end()) return std::nullopt;
    return it->second;
}

void Player::setFramesLoaded(int frames, bool complete) {
    if (root_->holdsLoadedMovie()) return;  // the first movie was replaced before it all came
    // -1 lifts the limit once everything is in.
    rootIndex_->limitAvailableFrames(complete ? -1 : std::max(0, frames));
    root_->setLoading(!complete);
    // Reports after the first frame is up skip this, so its scripts do not run again.
    if (root_->currentFrame() == 0) {
        // The first frame had not arrived when the player was made.
        context_.beginStep();
        root_->enterFrame(0, FrameEntry::Played);
        context_.runPhases();
    }
}

void Player::setScriptRunner(std::unique_ptr<ScriptRunner> runner) {
    // The assignment destroys the old runner, so this must not be called from inside one of its
    // callbacks. context_ holds a plain pointer and has to be updated right after. Instances
    // already on stage are not announced to the new runner here.
    scripts_ = runner ? std::move(runner) : std::make_unique<SimpleFrameScripts>();
    context_.scripts = scripts_.get();
    scripts_->attached(*this);
}

void Player::addMediaObserver(MediaObserver* observer) {
    if (observer) context_.media.push_back(observer);
}

void Player::removeMediaObserver(MediaObserver* observer) {
    // Removes every entry for this observer, so one added twice is gone after a single call.
    std::erase(context_.media, observer);
}

}  // namespace swf
