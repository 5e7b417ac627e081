#include "swf/player/movie_clip.h"

#include <algorithm>

namespace swf {
namespace {

// The up state of a button as a depth table. Records are numbered in order so that each keeps
// one identity for as long as the button does.
DepthTable upState(const ButtonDefinition& button) {
    DepthTable table;
    std::uint32_t serial = 0;
    for (const ButtonRecord& record : button.records) {
        ++serial;
        if (!(record.states & ButtonRecord::kUp)) continue;
        Placement p;
        p.serial = p.revision = serial;
        p.characterId = record.characterId;
        p.matrix = record.matrix;
        p.colorTransform = record.colorTransform;
        p.filters = record.filters;
        p.blendMode = record.blendMode;
        table.try_emplace(record.depth, std::move(p));
    }
    return table;
}

}  // namespace

TimelineIndex& PlayerContext::spriteIndex(const SpriteDefinition& sprite) {
    auto& slot = spriteIndexes_[sprite.id];
    if (!slot) slot = std::make_unique<TimelineIndex>(&sprite.timeline.frames);
    return *slot;
}

void PlayerContext::queueScript(const std::shared_ptr<MovieClip>& clip,
                                std::span<const std::uint8_t> actions) {
    pending_.push_back({clip, actions});
}

void PlayerContext::runScripts() {
    // Scripts can enter frames whose scripts queue more; a movie whose frames jump to each
    // other for ever is cut off after a bounded number.
    int budget = limits.maxScriptsPerStep;
    while (!pending_.empty()) {
        PendingScript next = pending_.front();
        pending_.pop_front();
        if (budget-- <= 0) {
            ++warnings.scriptsCutOff;
            continue;
        }
        if (auto clip = next.clip.lock(); clip && scripts) scripts->run(next.actions, *clip);
    }
}

std::shared_ptr<MovieClip> MovieClip::create(PlayerContext& context, TimelineIndex& index,
                                             int declaredFrames, int nesting) {
    auto clip = std::make_shared<MovieClip>(Private{}, context, &index, declaredFrames, nesting);
    clip->enterFrame(0);
    return clip;
}

std::shared_ptr<MovieClip> MovieClip::createFixed(PlayerContext& context, const DepthTable& content,
                                                  int nesting) {
    auto clip = std::make_shared<MovieClip>(Private{}, context, nullptr, 1, nesting);
    clip->table_ = content;
    clip->frame_ = 0;
    clip->playing_ = false;
    clip->syncAll();
    return clip;
}

MovieClip::MovieClip(Private, PlayerContext& context, TimelineIndex* index, int declaredFrames,
                     int nesting)
    : context_(context),
      index_(index),
      declaredFrames_(declaredFrames),
      nesting_(nesting),
      bornTick_(context.tick) {}

MovieClip::~MovieClip() {
    context_.instances -= list_.size();
}

int MovieClip::frameCount() const {
    const int available = framesAvailable();
    return std::max(1, loading_ ? std::max(declaredFrames_, available) : available);
}

void MovieClip::gotoFrame(int frame) {
    enterFrame(frame - 1);
}

bool MovieClip::gotoLabel(std::string_view label) {
    const int frame = index_ ? index_->frameOfLabel(label) : -1;
    if (frame < 0) return false;
    enterFrame(frame);
    return true;
}

void MovieClip::step(bool loop) {
    if (!playing_ || !index_) return;
    const int available = framesAvailable();
    if (frame_ + 1 < available) {
        enterFrame(frame_ + 1);
    } else if (loading_) {
        // Wait for the next frame to arrive.
    } else if (!loop) {
        playing_ = false;
    } else {
        enterFrame(0);
    }
}

void MovieClip::advanceTree(bool loop) {
    if (bornTick_ == context_.tick) return;
    step(loop);
    for (auto& entry : list_.objects_) {
        if (MovieClip* child = entry.second.clip()) child->advanceTree(true);
    }
}

bool MovieClip::isAnimating(bool loop) const {
    if (playing_ && index_) {
        const int available = framesAvailable();
        if (frame_ + 1 < available) return true;
        if (!loading_ && (!loop || available > 1)) return true;
    }
    return std::ranges::any_of(list_, [](const DisplayObject& child) {
        return child.clip() && child.clip()->isAnimating(true);
    });
}

void MovieClip::enterFrame(int frame) {
    if (!index_) return;
    const int available = framesAvailable();
    if (available == 0) return;
    frame = std::clamp(frame, 0, available - 1);
    if (frame == frame_) return;
    // This frame's scripts are queued ahead of those of the sprites it places, so that a
    // timeline's script runs before its new children's first-frame scripts.
    for (const ControlTag& tag : index_->frame(frame).tags) {
        if (const auto* script = std::get_if<DoAction>(&tag)) {
            context_.queueScript(shared_from_this(), script->actions);
        }
    }
    if (frame == frame_ + 1) {
        // Playing on: only the depths this frame touches can change.
        std::vector<int> changed;
        index_->applyFrame(table_, frame, &changed);
        frame_ = frame;
        std::sort(changed.begin(), changed.end());
        changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
        for (int depth : changed) syncDepth(depth);
    } else {
        table_ = index_->tableAt(frame);
        frame_ = frame;
        syncAll();
    }
}

void MovieClip::syncDepth(int depth) {
    auto live = list_.objects_.find(depth);
    auto wanted = table_.find(depth);
    if (wanted == table_.end()) {
        if (live != list_.objects_.end()) erase(live);
        return;
    }
    const Placement& p = wanted->second;
    if (live != list_.objects_.end()) {
        DisplayObject& object = live->second;
        if (object.serial == p.serial) {
            if (object.revision != p.revision) {
                static_cast<Placement&>(object) = p;
                ++context_.version;
            }
            return;
        }
        erase(live);
    }
    place(depth, p);
}

void MovieClip::syncAll() {
    // Every depth either side holds; both maps are sorted, so one merged walk visits each once.
    std::vector<int> depths;
    depths.reserve(list_.size() + table_.size());
    for (const auto& entry : list_.objects_) depths.push_back(entry.first);
    for (const auto& entry : table_) depths.push_back(entry.first);
    // Plain algorithms: clang 14 cannot compile the ranges forms with this standard library.
    std::inplace_merge(depths.begin(), depths.begin() + static_cast<std::ptrdiff_t>(list_.size()),
                       depths.end());
    depths.erase(std::unique(depths.begin(), depths.end()), depths.end());
    for (int depth : depths) syncDepth(depth);
}

void MovieClip::place(int depth, const Placement& placement) {
    const Definition* definition = context_.movie->dictionary.find(placement.characterId);
    if (!definition) {
        context_.warnings.undefinedCharacters.insert(placement.characterId);
        return;
    }
    if (context_.instances >= context_.limits.maxInstances) {
        ++context_.warnings.instancesOverLimit;
        return;
    }
    DisplayObject object;
    static_cast<Placement&>(object) = placement;
    object.depth = depth;
    object.id = context_.nextInstanceId++;
    object.definition = definition;
    const bool tooDeep = nesting_ >= context_.limits.maxNesting;
    if (tooDeep && (object.isSprite() || object.isButton())) {
        ++context_.warnings.clipsTooDeep;
    } else if (const auto* sprite = std::get_if<SpriteDefinition>(definition)) {
        object.clip_ = create(context_, context_.spriteIndex(*sprite),
                              sprite->timeline.declaredFrameCount, nesting_ + 1);
    } else if (const auto* button = std::get_if<ButtonDefinition>(definition)) {
        object.clip_ = createFixed(context_, upState(*button), nesting_ + 1);
    }
    list_.objects_.insert_or_assign(depth, std::move(object));
    ++context_.instances;
    ++context_.version;
}

void MovieClip::erase(std::map<int, DisplayObject>::iterator it) {
    list_.objects_.erase(it);
    --context_.instances;
    ++context_.version;
}

const DisplayList* DisplayObject::children() const {
    return clip_ ? &clip_->displayList() : nullptr;
}
int DisplayObject::currentFrame() const {
    return clip_ ? clip_->currentFrame() : 1;
}
int DisplayObject::frameCount() const {
    return clip_ ? clip_->frameCount() : 1;
}
bool DisplayObject::isPlaying() const {
    return clip_ && clip_->isPlaying();
}

}  // namespace swf
