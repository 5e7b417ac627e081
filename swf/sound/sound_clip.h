#pragma once

// An event sound's samples at the output rate (44,100 Hz stereo), decoded only as far as they
// have been asked for and then kept, so that a long sound costs what has been played and every
// voice of it shares one copy.
//
// The declared sample count bounds the length (a count larger than the data gives what
// decodes); an MP3 sound's seek samples are skipped at its start. No clip outgrows
// ClipLimits::maxSeconds.
//
// A clip of a loaded MP3 file (Sound.loadSound) reads its bytes as they arrive: until they are
// all in, a clip that has decoded everything so far is not complete but waiting, and the
// mixer keeps its voices silent until more comes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "swf/format/definitions.h"
#include "swf/player/loaded_sound.h"
#include "swf/sound/resampler.h"
#include "swf/sound/sample_decoder.h"

namespace swf::sound {

struct ClipLimits {
    double maxSeconds = 600;
};

class SoundClip {
  public:
    explicit SoundClip(const SoundDefinition& definition, ClipLimits limits = {});
    explicit SoundClip(std::shared_ptr<const LoadedSound> file, ClipLimits limits = {});

    // Decodes until `frames` output frames are ready or the sound ends; returns how many are.
    std::size_t prepare(std::size_t frames);
    // Everything decoded: length() is the sound's whole length.
    bool complete() const { return complete_; }
    std::size_t length() const { return samples_.size() / 2; }
    // Interleaved stereo frames, length() of them.
    const std::int16_t* frames() const { return samples_.data(); }
    const std::shared_ptr<const LoadedSound>& file() const { return file_; }

  private:
    // False when nothing more could be decoded now.
    bool decodeSlice();
    void finish();
    // A loaded file's bytes that came since the last call go to the decoder; false once no
    // more will come.
    bool feedArrived();

    std::unique_ptr<SampleDecoder> decoder_;
    std::unique_ptr<Resampler> resampler_;
    std::size_t skipFrames_ = 0;                  // source frames still to skip
    std::size_t sourceLeft_ = SIZE_MAX;           // source frames the count still allows
    std::size_t maxFrames_;                       // output frames
    std::vector<std::int16_t> source_, samples_;  // one slice decoded; the output so far
    bool complete_ = false;
    std::shared_ptr<const LoadedSound> file_;
    std::size_t fileRead_ = 0;  // bytes of the file taken
    std::size_t fileSkip_ = 0;  // bytes of a leading ID3v2 tag still to pass over
    bool fileEnded_ = false;    // every byte of the file taken
    std::vector<std::uint8_t> arrived_;
};

}  // namespace swf::sound
