/*
 * Hands out generation-checked handles to display objects, caches one timeline index per sprite of
 * each movie, and queues the events and scripts of a step until runPhases hands them to the script
 * runner. The queue methods store handles instead of pointers, so work can outlive its target and
 * is dropped when the registry no longer finds it. runPhases drains the queues in a fixed order
 * and charges each item through spend against the one balance that beginStep fills. Scripts may
 * queue more work while it runs, and the same loop picks that up.
 */
#include "swf/player/player_context.h"

#include <algorithm>

#include "swf/player/display_list.h"
#include "swf/player/movie_clip.h"
#include "swf/player/text_field.h"

namespace swf {

InstanceHandle InstanceRegistry::add(DisplayObject* object) {
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    // A reused slot keeps the generation that remove raised, so the new handle differs from the
    // ones given out for the slot's earlier object.
    slots_[slot].object = object;
    return {slot, slots_[slot].generation};
}

void InstanceRegistry::remove(InstanceHandle handle) {
    // A stale handle or a second removal stops here; otherwise the slot would enter free_ twice
    // and two objects would share it.
    if (!find(handle)) return;
    Slot& s = slots_[handle.slot];
    s.object = nullptr;
    ++s.generation;
    free_.push_back(handle.slot);
}

TimelineIndex& PlayerContext::spriteIndex(std::uint64_t movieSerial,
                                          const SpriteDefinition& sprite) {
    // The map owns each index through a unique_ptr, so the returned reference survives later
    // insertions and ends only when forgetMovie erases the entry.
    auto& slot = spriteIndexes_[{movieSerial, sprite.id}];
    if (!slot) slot = std::make_unique<TimelineIndex>(&sprite.timeline.frames);
    return *slot;
}

void PlayerContext::forgetMovie(std::uint64_t movieSerial) {
    ++moviesForgotten_;
    // Keys sort by serial first and 0xFFFF is the largest 16-bit id, so for serial 3 the range
    // runs from {3, 0} through {3, 65535} and stops before {4, 0}.
    const MovieCharacter first{movieSerial, 0};
    const MovieCharacter last{movieSerial, 0xFFFF};
    spriteIndexes_.erase(spriteIndexes_.lower_bound(first), spriteIndexes_.upper_bound(last));
    initActionsQueued_.erase(initActionsQueued_.lower_bound(first),
                             initActionsQueued_.upper_bound(last));
}

bool PlayerContext::spend(std::size_t units) {
    // A refused request also empties the balance, so nothing cheaper slips in after it: with 10
    // units left, a script costing 25 is refused, and so is the event costing 1 that follows.
    if (workLeft_ < units) {
        workLeft_ = 0;
        return false;
    }
    workLeft_ -= units;
    return true;
}

void PlayerContext::setSteps(DisplayObject& clip, bool steps) {
    if (steps) {
        stepping_.insert_or_assign(clip.id, clip.handle());
    } else {
        stepping_.erase(clip.id);
    }
}

void PlayerContext::setWantsEnterFrame(DisplayObject& instance, bool wants) {
    if (wants) {
        enterFrame_.insert_or_assign(instance.id, instance.handle());
    } else {
        enterFrame_.erase(instance.id);
    }
}

// Returns a copy, so the caller can go through it while clips start, stop or disappear and change
// stepping_.
std::vector<InstanceHandle> PlayerContext::steppingClips() const {
    std::vector<InstanceHandle> clips;
    clips.reserve(stepping_.size());
    for (const auto& entry : stepping_) clips.push_back(entry.second);
    return clips;
}

void PlayerContext::queueEnterFrames() {
    for (const auto& [id, handle] : enterFrame_) {
        const DisplayObject* clip = registry.find(handle);
        // A clip born in tick 7 gets its first enterFrame in tick 8.
        if (clip && clip->bornTick_ < tick) enterFrames_.push_back({handle, {}, nullptr});
    }
}

void PlayerContext::queueInitAction(MovieClip& timeline, const DoInitAction& action) {
    // The set admits each pair of movie serial and sprite id once, so further placements of the
    // sprite queue nothing until forgetMovie clears the pair. The entry keeps the action's
    // address, so the action must live until the entry is taken.
    if (initActionsQueued_.insert({timeline.movieSerial(), action.spriteId}).second)
        inits_.push_back({timeline.instance().handle(), action.actions, &action, Kind::Script, 0,
                          timeline.movieSerial()});
}

void PlayerContext::queueLoad(DisplayObject& clip) {
    loads_.push_back({clip.handle(), {}, nullptr});
}

void PlayerContext::queueFrameScript(MovieClip& clip, std::span<const std::uint8_t> actions) {
    const DisplayObject& owner = clip.instance();
    const Pending pending{owner.handle(), actions, nullptr, Kind::Script, 0, clip.movieSerial()};
    // Outside runPhases, scripts wait sorted by clip id, and those of one clip keep their
    // insertion order. Once the phases run, a new script goes behind the work already in queued_
    // instead.
    if (runningScripts_) {
        queued_.push_back(pending);
    } else {
        frameScripts_.emplace(owner.id, pending);
    }
}

void PlayerContext::queueActions(MovieClip& clip, std::span<const std::uint8_t> actions) {
    queued_.push_back(
        {clip.instance().handle(), actions, nullptr, Kind::Script, 0, clip.movieSerial()});
}

void PlayerContext::queueButtonEvent(DisplayObject& target, ButtonTransition transition) {
    queued_.push_back(
        {target.handle(), {}, nullptr, Kind::ButtonEvent, static_cast<std::uint16_t>(transition)});
}

void PlayerContext::queueMouseEvent(MouseEvent event) {
    // The target stays empty because runPhases handles this kind before it looks for one.
    queued_.push_back({{}, {}, nullptr, Kind::MouseEvent, static_cast<std::uint16_t>(event)});
}

void PlayerContext::queueMouseWheel(int delta, DisplayObject* under) {
    Pending p{under ? under->handle() : InstanceHandle{}, {}, nullptr, Kind::MouseWheel};
    p.delta = delta;
    queued_.push_back(p);
}

void PlayerContext::queueKeyEvent(KeyEvent event) {
    queued_.push_back({{}, {}, nullptr, Kind::KeyEvent, static_cast<std::uint16_t>(event)});
}

void PlayerContext::queueFocusChange(InstanceHandle from, InstanceHandle to) {
    // Both ends are looked up only when the entry runs, since either may be gone by then.
    Pending p{to, {}, nullptr, Kind::FocusChange};
    p.from = from;
    queued_.push_back(p);
}

void PlayerContext::forgetInstance(const DisplayObject& instance) {
    stepping_.erase(instance.id);
    enterFrame_.erase(instance.id);
}

void PlayerContext::runPhases() {
    // A script's call into the player can end here again; the loop already running picks up
    // what that call added.
    if (runningScripts_) return;
    runningScripts_ = true;
    enum class Phase { Init, Load, EnterFrame, FrameScript, Queued };
    // The phase is chosen afresh for each item, so a load queued by a frame script runs before the
    // next frame script.
    for (;;) {
        Pending next;
        Phase phase;
        auto take = [&](std::deque<Pending>& queue, Phase p) {
            next = queue.front();
            queue.pop_front();
            phase = p;
        };
        if (!inits_.empty()) {
            take(inits_, Phase::Init);
        } else if (!loads_.empty()) {
            take(loads_, Phase::Load);
        } else if (!enterFrames_.empty()) {
            take(enterFrames_, Phase::EnterFrame);
        } else if (!frameScripts_.empty()) {
            next = frameScripts_.begin()->second;
            frameScripts_.erase(frameScripts_.begin());
            phase = Phase::FrameScript;
        } else if (!queued_.empty()) {
            take(queued_, Phase::Queued);
        } else {
            // The runner's own queue gets a turn only when the five here are empty, and each turn
            // is paid for like a script, which bounds scripts that keep queueing more.
            if (scripts && spend(limits.scriptWork) && scripts->runQueued()) continue;
            break;
        }
        // Events cost one unit and scripts more: an event with no handler is a call that does
        // nothing, and a clip's load event is already paid for with the clip.
        const bool isEvent = phase == Phase::Load || phase == Phase::EnterFrame;
        // Paid before the target is looked up, so work for a vanished clip costs too. When the
        // balance runs out, the loop goes on taking items without running them, which leaves the
        // queues empty for the next step and counts each one dropped.
        if (!spend(isEvent ? 1 : limits.scriptWork)) {
            ++warnings.scriptsCutOff;
            continue;
        }
        if (next.kind == Kind::MouseEvent) {
            if (scripts) scripts->mouseEvent(static_cast<MouseEvent>(next.event));
            continue;
        }
        if (next.kind == Kind::MouseWheel) {
            if (scripts) scripts->mouseWheel(next.delta, registry.find(next.target));
            continue;
        }
        if (next.kind == Kind::KeyEvent) {
            if (scripts) scripts->keyEvent(static_cast<KeyEvent>(next.event));
            continue;
        }
        if (next.kind == Kind::FocusChange) {
            if (scripts)
                scripts->focusChanged(registry.find(next.from), registry.find(next.target));
            continue;
        }
        DisplayObject* target = registry.find(next.target);
        if (!target || !scripts) continue;
        if (next.kind == Kind::ButtonEvent) {
            scripts->buttonEvent(*target, static_cast<ButtonTransition>(next.event));
            continue;
        }
        // Load and enterFrame entries carry no movie serial and concern the instance itself, so
        // only scripts are checked against the movie now in the clip.
        const bool ownActions =
            phase == Phase::Init || phase == Phase::FrameScript || phase == Phase::Queued;
        // Actions of a movie that has since been replaced in this clip.
        if (ownActions && (!target->clip() || target->clip()->movieSerial() != next.movieSerial))
            continue;
        switch (phase) {
            case Phase::Init:
                if (target->clip()) scripts->runInitAction(*target->clip(), *next.init);
                break;
            case Phase::Load:
                scripts->clipLoaded(*target);
                break;
            case Phase::EnterFrame:
                scripts->enterFrame(*target);
                break;
            case Phase::FrameScript:
            case Phase::Queued:
                if (target->clip()) scripts->runFrameScript(*target->clip(), next.actions);
                break;
        }
    }
    runningScripts_ = false;
    // The list is taken out and emptied before the refresh, so a field registered during it is
    // kept for the next run and does not disturb this loop.
    const std::vector<InstanceHandle> fields = std::move(imageFields_);
    imageFields_.clear();
    for (const InstanceHandle handle : fields)
        if (DisplayObject* field = registry.find(handle); field && field->textField())
            field->textField()->refreshImageSizes();
}

void PlayerContext::measureImagesAfterScripts(const DisplayObject& field) {
    const InstanceHandle handle = field.handle();
    // A field is listed once however many of its images change, and the cap also keeps this linear
    // search short.
    if (imageFields_.size() >= 256 ||
        std::find(imageFields_.begin(), imageFields_.end(), handle) != imageFields_.end())
        return;
    imageFields_.push_back(handle);
}

}  // namespace swf
