#pragma once

// Video clips made for tests and benchmarks by Debian's ffmpeg command: one of its test
// patterns encoded into an FLV file, and ffmpeg's own decode of that file (or of an FLV file
// of ours) as RGB pictures, the reference our decoding is compared with.

#include <cstdint>
#include <string>
#include <vector>

#include "swf_writer.h"

namespace swf::testing {

struct ClipSpec {
    std::string encoder = "flv";  // flv (Sorenson H.263), flashsv, flashsv2, libx264
    int width = 160, height = 120;
    int frames = 12;
    int keyInterval = 5;              // a key frame every this many frames
    std::string pattern = "testsrc";  // an ffmpeg test source, with options after "="
    int rate = 10;
    std::string encoderOptions;  // more of the ffmpeg command's options, e.g. "-q:v 28"
    // With a sound track: an ffmpeg audio encoder (aac, libmp3lame, adpcm_swf, pcm_s16le,
    // nellymoser) coding a 440 Hz sine, mono at audioRate, as long as the pictures.
    std::string audio;
    int audioRate = 22050;
};

struct Clip {
    ClipSpec spec;
    Bytes flv;
    // ffmpeg's decode, one picture per video tag: rows of RGB bytes, no padding.
    std::vector<Bytes> frames;
};

// Throws std::runtime_error with ffmpeg's own words when it fails.
Clip encodeClip(const ClipSpec& spec);
// ffmpeg's decode of an FLV file made elsewhere (our own VP6 frames): one picture per video
// tag, rows of `pixelFormat` ("rgb24" or "rgba") with no padding.
std::vector<Bytes> decodeFlv(const Bytes& flv, int width, int height,
                             const std::string& pixelFormat = "rgb24");

}  // namespace swf::testing
