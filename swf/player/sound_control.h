#pragma once

// What scripts and buttons ask of a movie's sound - the Sound object, stopAllSounds, a button's
// transition sounds - through the player's PlayerSounds, answered by whatever plays the sound
// (swf/sound's SoundTimeline, a SoundControl; nothing for a movie played silently).
//
// Every sound belongs to an instance, its owner: the sound transforms of the owner and of the
// clips it sits in, then the movie's own, shape what it plays (volume and pan per clip tree,
// as the classic player has them), and stopping the sounds of a clip stops those of its tree.
//
//   player.sounds().start(&button, {.soundId = 7, .info = info});

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "swf/format/sound_info.h"
#include "swf/player/instance_handle.h"
#include "swf/player/loaded_sound.h"

namespace swf {

class DisplayObject;

// A volume in percent, then how much of each input channel goes to each speaker, in percent:
// ll the left input to the left speaker, lr the right input to the left speaker, rr and rl
// likewise for the right.
struct SoundTransform {
    double volume = 100;
    double ll = 100, lr = 0, rr = 100, rl = 0;
    bool operator==(const SoundTransform&) const = default;
    // This transform applied after `inner`.
    SoundTransform after(const SoundTransform& inner) const;
};

struct SoundStart {
    std::uint16_t soundId = 0;  // a sound of the movie's dictionary
    SoundInfo info;             // flags, in and out points, loops, envelope
    double offsetSeconds = 0;   // where in the sound each loop begins (Sound.start)
    // A sound a script loaded (Sound.loadSound) instead of one of the dictionary's.
    std::shared_ptr<const LoadedSound> loaded;
};

class SoundControl {
  public:
    virtual ~SoundControl() = default;
    // Starts an event sound as voice `voice` (ids grow) for `owner` (null: the movie as a
    // whole). A stop flag stops the sound's voices instead; a no-multiple sound already
    // playing, or every voice taken, starts nothing.
    virtual void startSound(std::uint64_t voice, const DisplayObject* owner,
                            const SoundStart& start) = 0;
    // Stops the event sounds of `owner`'s clip tree (every one when null), only those of
    // `soundId` when given.
    virtual void stopSounds(const DisplayObject* owner, std::optional<std::uint16_t> soundId) = 0;
    // Stops one voice, whatever its owner.
    virtual void stopVoice(std::uint64_t voice) = 0;
    // stopAllSounds: every sound of the movie ends, streams too (they start again where their
    // clips play on).
    virtual void stopAll() = 0;
    // A transform changed: playing sounds follow at once.
    virtual void transformsChanged() = 0;
    // Milliseconds into its sound a voice has played (0 before it is first heard); none once
    // it has ended or if it never started.
    virtual std::optional<double> positionMs(std::uint64_t voice) const = 0;
    // Voices that played to their end since the last call (not those stopped), in order.
    virtual std::vector<std::uint64_t> takeFinished() = 0;
};

// The player's side of its sound: the control (once something plays the sound), the
// transforms scripts set, and the sounds the frame shown started before a control came (the
// first frame runs its scripts before anything can listen), which it then plays.
class PlayerSounds {
  public:
    explicit PlayerSounds(const InstanceRegistry& registry) : registry_(registry) {}

    SoundControl* control() const { return control_; }
    void setControl(SoundControl* control);

    // Returns the voice's id (0 when nothing can start it).
    std::uint64_t start(const DisplayObject* owner, const SoundStart& start);
    void stop(const DisplayObject* owner, std::optional<std::uint16_t> soundId);
    void stopVoice(std::uint64_t voice);
    void stopAll();
    std::optional<double> positionMs(std::uint64_t voice) const;
    std::vector<std::uint64_t> takeFinished();

    // The owner's own transform (the movie's when null); the identity when none was set.
    SoundTransform transform(const DisplayObject* owner) const;
    void setTransform(const DisplayObject* owner, const SoundTransform& transform);
    // What a sound of `owner` plays with: its own transform inside its clips', inside the
    // movie's.
    SoundTransform effective(const DisplayObject* owner) const;

    // The player moved on: starts still waiting for a control are dropped.
    void frameShown() { waiting_.clear(); }

  private:
    struct Waiting {
        std::uint64_t voice;
        InstanceHandle owner;
        SoundStart start;
    };
    struct Entry {
        InstanceHandle handle;
        SoundTransform transform;
    };
    const InstanceRegistry& registry_;
    SoundControl* control_ = nullptr;
    std::uint64_t nextVoice_ = 1;
    std::vector<Waiting> waiting_;
    std::map<std::uint64_t, Entry> transforms_;  // by instance id
    SoundTransform movie_;
};

}  // namespace swf
