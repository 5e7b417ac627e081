#pragma once

// How fuzzer inputs become movies. Shared by the fuzz targets and the regression test that
// replays fuzz/regressions, so a saved crash input means the same thing in both.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "swf/format/error.h"
#include "swf/format/movie.h"

namespace swf::fuzzing {

// Small enough that a fuzzer never trips its memory limit on an honest cap: what trips it is
// memory spent past the caps, which is what the limit is there to find.
inline ReadLimits fuzzLimits() {
    ReadLimits l;
    l.maxFileSize = std::size_t{64} << 20;
    l.maxMovieMemory = std::size_t{64} << 20;
    return l;
}

// Tag input: [tag code][SWF version][tag body...]. The body is framed into a one-tag movie so
// that mutations reach the record decoders instead of breaking the framing.
inline std::vector<std::uint8_t> movieFromTagInput(std::span<const std::uint8_t> in) {
    std::uint8_t code = in.size() > 0 ? in[0] : 0;
    std::uint8_t version = in.size() > 1 ? in[1] : 8;
    std::span<const std::uint8_t> body = in.size() > 2 ? in.subspan(2) : in.subspan(in.size());
    std::vector<std::uint8_t> out = {'F',  'W',  'S',  version, 0, 0, 0, 0,
                                     0x00,  // empty stage rectangle
                                     0x00, 0x18, 0x01, 0x00};
    auto put16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    put16(static_cast<std::uint16_t>((code << 6) | 0x3F));
    put16(static_cast<std::uint16_t>(body.size()));
    put16(static_cast<std::uint16_t>(body.size() >> 16));
    out.insert(out.end(), body.begin(), body.end());
    put16(1 << 6);  // ShowFrame
    put16(0);       // End
    auto len = static_cast<std::uint32_t>(out.size());
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(len >> (8 * i));
    return out;
}

// Parses and throws away; FormatError is an answer, anything else a bug.
inline void parseQuietly(std::span<const std::uint8_t> movie) {
    try {
        Movie m = parseMovie(movie, fuzzLimits());
        (void)m;
    } catch (const FormatError&) {
    }
}

// Stream input: the movie fed in pieces whose sizes come from the input's last byte.
inline void streamQuietly(std::span<const std::uint8_t> in) {
    if (in.empty()) return;
    std::size_t step = std::size_t{in.back()} + 1;
    std::span<const std::uint8_t> movie = in.first(in.size() - 1);
    try {
        MovieStream s(fuzzLimits());
        for (std::size_t pos = 0; pos < movie.size(); pos += step) {
            s.feed(movie.subspan(pos, std::min(step, movie.size() - pos)));
            (void)s.framesLoaded();
        }
        s.finish();
    } catch (const FormatError&) {
    }
}

}  // namespace swf::fuzzing
