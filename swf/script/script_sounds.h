#pragma once

// The Sound objects of one movie's scripts waiting on their sounds: for the ends of the sounds
// they started (when such a voice plays to its end, the object's onSoundComplete runs, between
// frames), and for the MP3 files they load (Sound.loadSound), which the host fetches and whose
// news - bytes, length, ID3 tags, the end - comes back through fileNews, from the frame loop,
// so onID3 and onLoad run between frames too.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "swf/player/loaded_sound.h"
#include "swf/player/sound_control.h"
#include "swf/script/object.h"

namespace swf::script {

class Vm;

// A Sound object hears that the last sound it started played to its end (before its
// onSoundComplete runs).
class SoundEnding {
  public:
    virtual ~SoundEnding() = default;
    virtual void soundEnded() = 0;
};

// What a Sound object knows of the file it loads.
struct SoundFile {
    std::shared_ptr<LoadedSound> bytes = std::make_shared<LoadedSound>();
    bool streaming = false;
    std::int64_t loaded = 0, total = -1;  // -1 while unknown
    double durationMs = 0;                // of the sound that has come
    bool ended = false, ok = false;
};

// The host's side: it fetches the files (under the movie's loading rules).
class SoundFileLoader {
  public:
    virtual ~SoundFileLoader() = default;
    // Starts fetching; news comes back through ScriptSounds::fileNews, never from inside this
    // call. 0 when the load cannot start.
    virtual int loadSoundFile(const std::string& url) = 0;
    virtual void cancelSoundFile(int id) = 0;
};

struct SoundFileNews {
    std::span<const std::uint8_t> bytes;  // the bytes that came since the last news
    std::int64_t total = -1;
    double durationMs = 0;  // of all that has come
    // Tags read since the last news (name, UTF-8 value); none: nothing new.
    std::vector<std::pair<std::string, std::string>> id3;
    enum class End { More, Loaded, Failed } end = End::More;
};

class ScriptSounds {
  public:
    void started(std::uint64_t voice, Object* sound, const PlayerSounds& sounds);
    // Runs onSoundComplete for the voices that finished; true if any did.
    bool deliverFinished(Vm& vm, PlayerSounds& sounds);
    bool waiting() const { return !byVoice_.empty(); }

    void setFileLoader(SoundFileLoader* loader) { loader_ = loader; }
    // Sound.loadSound: the file the object will hold, filled as its news comes; null when no
    // loader can fetch it. A load the object had running ends.
    std::shared_ptr<SoundFile> loadFile(Object* sound, const std::string& url, bool streaming);
    // A file's news: its object's state follows, onID3 runs for new tags and onLoad(success)
    // at the end.
    void fileNews(Vm& vm, int id, const SoundFileNews& news);
    std::size_t filesLoading() const { return files_.size(); }

    void trace(Tracer& t) const;

  private:
    struct Loading {
        Object* sound;  // traced while loading
        std::shared_ptr<SoundFile> file;
    };
    std::map<std::uint64_t, Object*> byVoice_;
    SoundFileLoader* loader_ = nullptr;
    std::map<int, Loading> files_;
};

}  // namespace swf::script
