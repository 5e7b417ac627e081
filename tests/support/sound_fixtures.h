#pragma once

// Sounds for the sound tests: generated tones, encoded by libavcodec's encoders where a format
// needs one (MP3 through LAME, Nellymoser, Speex) or by the ADPCM writer here, wrapped in a
// DefineSound by the SWF writer and read back by the format library; and measures of what comes
// out (frequency by zero crossings, where the sound is audible).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "swf/format/definitions.h"
#include "swf_writer.h"

namespace swf::testing {

using Samples = std::vector<std::int16_t>;

// A sine of `frames` frames, interleaved; a stereo tone has rightHz on the right channel.
Samples tone(double hz, double rate, std::size_t frames, int channels = 1, double rightHz = 0,
             double amplitude = 0.5);

// Encodes interleaved samples with a libavcodec encoder ("libmp3lame", "nellymoser",
// "libspeex": eight frames a packet), packets concatenated. `delay` gets the encoder's leading
// padding in frames.
Bytes encodeWith(const std::string& encoder, const Samples& samples, int rate, int channels,
                 int* delay = nullptr);
// The frames of an MPEG audio stream, each whole (header and body).
std::vector<Bytes> splitMp3Frames(const Bytes& mp3);
// The movie format's ADPCM of interleaved samples, codeBits 2..5, choosing each code as the
// one whose decoded sample comes nearest.
Bytes encodeAdpcm(const Samples& samples, int channels, int codeBits);

// MP3 files as a web server or a folder would hold them: a tone encoded by LAME, with the
// tags given before and after its frames.
Bytes mp3File(double hz, double seconds, const Bytes& before = {}, const Bytes& after = {});
// An ID3v2 tag (version 2, 3 or 4) of text frames (ids of 3 letters for version 2, else 4;
// "COMM" gets a language and an empty description), in one encoding: 0 Latin-1, 1 UTF-16
// with a byte-order mark (little endian), 3 UTF-8. Texts are given in UTF-8.
Bytes id3v2Tag(int version, const std::vector<std::pair<std::string, std::string>>& frames,
               int encoding = 0);
// An ID3v1.1 tag (the file's last 128 bytes).
Bytes id3v1Tag(const std::string& title, const std::string& artist, const std::string& album,
               const std::string& year, const std::string& comment, int track, int genre);

// A DefineSound written by the SWF writer and read back through parseMovie.
SoundDefinition soundDefinition(int format, int rateCode, bool is16Bit, bool stereo,
                                std::uint32_t sampleCount, const Bytes& data);

// Frequency of one channel of interleaved stereo samples over [from, to) frames at `rate`,
// from its zero crossings.
double measuredHz(const Samples& stereo, int channel, std::size_t from, std::size_t to,
                  double rate = 44100);
// The median of measuredHz over tenth-of-a-second windows of [from, to): what a recording made
// on a busy machine says, where one late buffer may have left a gap.
double medianHz(const Samples& stereo, int channel, std::size_t from, std::size_t to,
                double rate = 44100);
// The first and one past the last frame where either channel exceeds `threshold`.
struct Audible {
    std::size_t begin = 0, end = 0;
};
Audible audibleSpan(const Samples& stereo, int threshold = 2000);

}  // namespace swf::testing
