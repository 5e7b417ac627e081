#pragma once

// A SampleDecoder turns a sound's coded bytes into 16-bit samples at the sound's own rate. An
// event sound feeds its whole data once; a stream feeds each block's sound bytes as it comes.
// Decoding is pulled a slice at a time, so a long sound costs only what has been played.
//
// Damaged input never throws: a decoder gives what decodes and then nothing more.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "swf/format/sound_info.h"

namespace swf::sound {

// The coded form of a sound, as a DefineSound or SoundStreamHead states it.
struct SoundCoding {
    SoundFormat format = SoundFormat::UncompressedLittleEndian;
    std::uint8_t rateCode = 0;  // 0..3: 5512.5, 11025, 22050, 44100 Hz
    bool is16Bit = false, stereo = false;
};

// The rate of a rate code, with the lowest one exact (5512.5 Hz).
double rateOfCode(std::uint8_t rateCode);

class SampleDecoder {
  public:
    virtual ~SampleDecoder() = default;

    // Queues coded bytes. Each call is one unit: the whole data of an event sound, or the
    // sound bytes of one stream block (for MP3, after the block's sample and seek counts).
    virtual void feed(std::span<const std::uint8_t> bytes) = 0;
    // Appends up to maxFrames frames of interleaved samples (channels() per frame) to out and
    // returns how many; 0 means everything fed so far is decoded.
    virtual std::size_t decode(std::vector<std::int16_t>& out, std::size_t maxFrames) = 0;

    // The samples' rate and channel count. An MP3 decoder learns them from its first frame
    // (before that they are the declared ones) and may change them at a frame that changes
    // them; decode() stops before such a frame so that one call's samples share one format.
    virtual double rate() const = 0;
    virtual int channels() const = 0;
};

// The decoder of a coding; null for a format this player does not know.
std::unique_ptr<SampleDecoder> makeSampleDecoder(const SoundCoding& coding);

}  // namespace swf::sound
