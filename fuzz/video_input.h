#pragma once

// How fuzzer inputs become FLV files and video streams. Shared by the flv and video fuzzers and
// the test that replays fuzz/regressions, so a saved input means the same thing in both.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "swf/format/movie.h"
#include "swf/sound/movie_sound.h"
#include "swf/video/flv_file.h"
#include "swf/video/flv_reader.h"
#include "swf/video/key_frame.h"
#include "swf/video/net_stream.h"
#include "swf/video/playback.h"

namespace swf::fuzzing {

// Small enough that a fuzzer spends its time in the parsers, not in huge pictures.
inline video::PlaybackOptions fuzzPlaybackOptions(video::Codec codec, video::Container container) {
    video::PlaybackOptions o;
    o.decoder.codec = codec;
    o.decoder.container = container;
    o.decoder.maxPixels = std::int64_t{1} << 20;
    o.cacheBytes = std::size_t{8} << 20;
    return o;
}

// Plays frames forwards, then seeks back and forth.
inline void playAndSeek(video::Playback& playback, int frames) {
    for (int i = 0; i < frames; ++i) (void)playback.pictureAt(i);
    for (int i : {frames / 2, 0, frames - 1, frames / 3}) (void)playback.pictureAt(i);
}

// Video input: [codec][container][packets, each a 16-bit little-endian length and its bytes].
inline void decodeVideoQuietly(std::span<const std::uint8_t> in) {
    if (in.size() < 2) return;
    const auto codec = video::Codec(2 + in[0] % 6);
    const auto container = in[1] & 1 ? video::Container::Flv : video::Container::Movie;
    std::vector<video::EncodedFrame> frames;
    for (std::size_t at = 2; at + 2 <= in.size() && frames.size() < 64;) {
        const std::size_t n = std::min<std::size_t>(in[at] | in[at + 1] << 8, in.size() - at - 2);
        const auto data = in.subspan(at + 2, n);
        frames.push_back({int(frames.size()), video::isKeyFrame(codec, data), data});
        at += 2 + n;
    }
    video::Playback playback(fuzzPlaybackOptions(codec, container), frames);
    playAndSeek(playback, int(frames.size()));
}

// FLV input: [piece size][file bytes]. The file is read as it would arrive in pieces (by the
// reader, every script tag's metadata read, and by a NetStream playing as it comes), then
// indexed whole and its first video frames played and sought.
inline void readFlvQuietly(std::span<const std::uint8_t> in) {
    if (in.empty()) return;
    const std::size_t piece = 1 + in[0] % 97;
    const auto file = in.subspan(1);
    video::FlvReader reader;
    // The same bytes as a NetStream plays them while they arrive, its clock moving on.
    video::NetStreamLimits limits;
    limits.maxVideoBytes = std::size_t{4} << 20;
    video::NetStream stream(limits);
    // Its sound plays through a movie's sound, mixed a little each piece, and leads the clock.
    auto sound = std::make_shared<sound::MovieSound>(std::make_shared<const Movie>());
    stream.setSound(sound, 1, 0, true);
    std::vector<float> mix(2 * 441);
    stream.setBufferTime(0.05);
    stream.play();
    int pieces = 0;
    for (std::size_t at = 0; at < file.size(); at += piece, ++pieces) {
        const auto bytes = file.subspan(at, std::min(piece, file.size() - at));
        reader.feed(bytes);
        while (auto tag = reader.next())
            if (tag->type == video::FlvTagType::Script) (void)video::readMetadata(tag->body);
        stream.feed(bytes);
        std::fill(mix.begin(), mix.end(), 0.0f);
        sound->render(mix.data(), mix.size() / 2);
        stream.advance(0.04);
        if (pieces % 16 == 0) (void)stream.picture();
    }
    reader.finish();
    while (reader.next()) {
    }
    stream.finish();
    for (double t : {0.5, 0.0, 3.0}) {
        stream.seek(t);
        stream.advance(0.1);
        (void)stream.picture();
    }
    (void)stream.takeStatus();
    (void)stream.bytesTotal();
    const video::FlvFile flv = video::indexFlv(file);
    if (flv.video.empty() || !video::isKnownCodec(flv.video[0].codec)) return;
    const auto codec = video::Codec(flv.video[0].codec);
    std::vector<video::EncodedFrame> frames;
    for (const auto& v : flv.video) {
        if (frames.size() >= 48) break;
        if (v.codec == flv.video[0].codec) frames.push_back({int(frames.size()), v.key, v.packet});
    }
    video::Playback playback(fuzzPlaybackOptions(codec, video::Container::Flv), frames);
    playAndSeek(playback, int(frames.size()));
}

}  // namespace swf::fuzzing
