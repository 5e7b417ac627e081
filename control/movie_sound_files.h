#pragma once

// The player's side of Sound.loadSound: each MP3 file is one of the movie's loads through
// control::MovieLoader (so the sandbox rules apply), its bytes handed to the script's Sound
// object as they arrive - a streaming sound plays while it downloads - with the length of the
// sound so far and its ID3 tags (version 2 once the tag at the start is in, version 1 when the
// file is).

#include "control/movie_loader.h"
#include "swf/script/script_sounds.h"
#include "swf/sound/mp3_file.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace swf::script {
class Vm;
}

namespace control {

class MovieSoundFiles : public swf::script::SoundFileLoader {
  public:
    explicit MovieSoundFiles(MovieLoader& loader) : loader_(loader) {}

    int loadSoundFile(const std::string& url) override;
    void cancelSoundFile(int id) override;

    // Hands the news of the files' loads to the scripts; the other events are given back.
    std::vector<LoadEvent> pump(std::vector<LoadEvent> events, swf::script::ScriptSounds& sounds,
                                swf::script::Vm& vm);

  private:
    struct File {
        qint64 fed = 0;  // bytes handed on so far
        swf::sound::Mp3Length length;
        bool tagRead = false;         // the ID3v2 tag (or that there is none)
        std::set<std::string> named;  // tags told so far
    };
    MovieLoader& loader_;
    std::map<int, File> files_;
};

}  // namespace control
