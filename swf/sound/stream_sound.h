#pragma once

// One sound stream of a timeline on the mixing side: the SoundStreamHead's coding, a decoder
// kept across blocks and a resampler, turning each frame's SoundStreamBlock into output frames.
// MP3 blocks start with their sample count and seek samples; the stream's latency seek is
// skipped when it starts at its first block, a block's seek samples when it starts at that
// block (a goto into the middle). A frame without a block is a frame of silence.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "swf/format/timeline.h"
#include "swf/sound/resampler.h"
#include "swf/sound/sample_decoder.h"

namespace swf::sound {

class StreamSound {
  public:
    // fps: the movie's frame rate, for the length of a frame without a block.
    StreamSound(const SoundStreamHead& head, bool fromFirstBlock, double fps);

    // Appends one frame's output frames (interleaved stereo); an empty block is a frame of
    // silence.
    void frame(std::span<const std::uint8_t> block, std::vector<std::int16_t>& out);

  private:
    std::unique_ptr<SampleDecoder> decoder_;
    std::unique_ptr<Resampler> resampler_;
    bool mp3_;
    bool started_ = false;
    bool fromFirstBlock_;
    std::int16_t latencySeek_;
    std::size_t skip_ = 0;
    double framesPerTick_;  // output frames in one movie frame
    double silenceOwed_ = 0;
    std::vector<std::int16_t> decoded_;
};

}  // namespace swf::sound
