#pragma once

// The player's side of a movie's NetStreams: each stream is one of the movie's loads through
// control::MovieLoader (so the sandbox rules apply: the movie's own folder, or its own host and
// the hosts whose policy allows it), its bytes handed to the script classes as they arrive, so
// a web FLV plays while it downloads.

#include "control/movie_loader.h"
#include "swf/video/script_video.h"

#include <map>
#include <vector>

namespace control {

class MovieStreams : public swf::video::StreamLoader {
  public:
    explicit MovieStreams(MovieLoader& loader) : loader_(loader) {}

    int openStream(const std::string& url) override;
    void cancelStream(int id) override;

    // Hands the events of the streams' loads to the scripts; the others are given back.
    std::vector<LoadEvent> pump(std::vector<LoadEvent> events, swf::video::ScriptVideo& video);

  private:
    MovieLoader& loader_;
    std::map<int, qint64> fed_;  // by load id: bytes handed on so far
};

}  // namespace control
