/*
 * Encodes one tiny clip per codec and wraps it in the input layouts of several fuzzers. The
 * complete FLV file serves the flv and script-video inputs behind their control bytes. The file is
 * then indexed, and its video packets feed both the length-prefixed video input and, for codecs
 * other than 7, a movie with embedded video. Names include their extension because the caller
 * writes them unchanged.
 */
#include "fuzz/seeds/video_seeds.h"

#include <iostream>
#include <stdexcept>

#include "ffmpeg_clips.h"
#include "swf/video/flv_file.h"
#include "video_writer.h"

namespace swf::fuzzing {

std::vector<std::pair<std::string, swf::testing::Bytes>> videoSeedInputs() {
    using namespace swf::testing;
    struct Kind {
        const char* encoder;
        int codec;
    };
    std::vector<std::pair<std::string, Bytes>> out;
    for (Kind k : {Kind{"flv", 2}, Kind{"flashsv", 3}, Kind{"flashsv2", 6}, Kind{"libx264", 7}}) {
        ClipSpec spec;
        spec.encoder = k.encoder;
        spec.width = 48;
        spec.height = 32;
        spec.frames = 6;
        // Six frames with a key interval of 3 leave a key frame past the start for seeks to land
        // on.
        spec.keyInterval = 3;
        Clip clip;
        try {
            clip = encodeClip(spec);
        } catch (const std::exception& e) {
            std::cerr << "quelmar-fuzz-seeds: no video seeds: " << e.what() << "\n";
            // One failed encoder discards the seeds already gathered too, so the result covers all
            // four codecs or is empty.
            return {};
        }
        const std::string name = k.encoder;
        Bytes flv = {16};  // read in pieces of 17 bytes
        flv.insert(flv.end(), clip.flv.begin(), clip.flv.end());
        out.emplace_back("flv-" + name + ".bin", flv);
        // Script-video input: pieces of 257 bytes, then calls - play, attach, read, seek,
        // pause and play on, deblocking off, clear, buffer time, a missing file, close, play.
        Bytes calls = {4, 12, 0, 0, 7, 0, 10, 0, 4, 24, 2, 0, 3,
                       0, 9,  2, 8, 0, 6, 8,  1, 0, 5,  0, 0, 0};
        calls.insert(calls.end(), clip.flv.begin(), clip.flv.end());
        out.emplace_back("script_video-" + name + ".bin", calls);
        const video::FlvFile index = video::indexFlv(clip.flv);
        // Video input: codec, container (1: FLV), packets with 16-bit lengths.
        Bytes packets = {std::uint8_t(k.codec - 2), 1};
        EmbeddedVideo embedded;
        embedded.width = spec.width;
        embedded.height = spec.height;
        embedded.codec = k.codec;
        for (const auto& v : index.video) {
            // The length goes low byte first: 300 is 0x2c, 0x01. It must stay below 65536, which
            // the 48 x 32 picture, 4608 bytes as raw RGB, makes easy.
            packets.push_back(std::uint8_t(v.packet.size()));
            packets.push_back(std::uint8_t(v.packet.size() >> 8));
            packets.insert(packets.end(), v.packet.begin(), v.packet.end());
            embedded.frames.emplace_back(v.packet.begin(), v.packet.end());
        }
        out.emplace_back("video-" + name + ".bin", packets);
        // SWF's embedded video streams have no H.264 codec, so codec 7 gets no movie.
        if (k.codec != 7)
            out.emplace_back("engine-video-" + name + ".swf", embeddedVideoMovie(embedded));
    }
    return out;
}

}  // namespace swf::fuzzing
