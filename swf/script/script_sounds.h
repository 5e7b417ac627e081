#pragma once

// The Sound objects of one movie's scripts waiting for the ends of the sounds they started:
// when such a voice plays to its end, the object's onSoundComplete runs, between frames.

#include <cstdint>
#include <map>

#include "swf/player/sound_control.h"
#include "swf/script/object.h"

namespace swf::script {

class Vm;

class ScriptSounds {
  public:
    void started(std::uint64_t voice, Object* sound, const PlayerSounds& sounds);
    // Runs onSoundComplete for the voices that finished; true if any did.
    bool deliverFinished(Vm& vm, PlayerSounds& sounds);
    bool waiting() const { return !byVoice_.empty(); }
    void trace(Tracer& t) const;

  private:
    std::map<std::uint64_t, Object*> byVoice_;
};

}  // namespace swf::script
