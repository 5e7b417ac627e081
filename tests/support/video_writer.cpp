#include "video_writer.h"

#include "avm1_assembler.h"

namespace swf::testing {

namespace {

void be(Bytes& out, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(std::uint8_t(v >> (8 * i)));
}

void append(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}

}  // namespace

FlvBuilder::FlvBuilder(bool audio, bool video) {
    out_ = {'F', 'L', 'V', 1, std::uint8_t((audio ? 4 : 0) | (video ? 1 : 0))};
    be(out_, 9, 4);
    be(out_, 0, 4);
}

FlvBuilder& FlvBuilder::tag(std::uint8_t type, std::uint32_t timestamp, const Bytes& body,
                            std::int64_t previousSize) {
    out_.push_back(type);
    be(out_, body.size(), 3);
    be(out_, timestamp & 0xFFFFFF, 3);
    out_.push_back(std::uint8_t(timestamp >> 24));
    be(out_, 0, 3);
    append(out_, body);
    be(out_, previousSize >= 0 ? std::uint64_t(previousSize) : 11 + body.size(), 4);
    return *this;
}

FlvBuilder& FlvBuilder::video(std::uint32_t timestamp, int frameType, int codec,
                              const Bytes& packet) {
    Bytes body{std::uint8_t(frameType << 4 | codec)};
    append(body, packet);
    return tag(9, timestamp, body);
}

FlvBuilder& FlvBuilder::script(const Bytes& body) {
    return tag(18, 0, body);
}

FlvBuilder& FlvBuilder::raw(const Bytes& bytes) {
    append(out_, bytes);
    return *this;
}

Bytes defineVideoStream(std::uint16_t id, std::uint16_t frameCount, std::uint16_t width,
                        std::uint16_t height, int codec, int deblocking, bool smoothing) {
    BitWriter w;
    w.u16(id);
    w.u16(frameCount);
    w.u16(width);
    w.u16(height);
    w.ub(0, 4);
    w.ub(std::uint32_t(deblocking), 3);
    w.ub(smoothing, 1);
    w.u8(std::uint8_t(codec));
    return w.data();
}

Bytes videoFrame(std::uint16_t streamId, std::uint16_t frameNumber, const Bytes& data) {
    BitWriter w;
    w.u16(streamId);
    w.u16(frameNumber);
    w.bytes(data);
    return w.data();
}

Bytes embeddedVideoMovie(const EmbeddedVideo& v, Place place, Rect stage, double frameRate) {
    MovieBuilder movie;
    if (stage.xMax == 0 && stage.yMax == 0) stage = {0, v.width * 20, 0, v.height * 20};
    movie.stage(stage).frameRate(frameRate).background(std::uint8_t(v.background >> 16),
                                                       std::uint8_t(v.background >> 8),
                                                       std::uint8_t(v.background));
    const auto count = std::uint16_t(v.frames.size());
    for (std::size_t i = 0; i < v.frames.size(); ++i) {
        std::vector<Tag> tags;
        if (i == 0)
            tags.push_back(
                {kDefineVideoStream,
                 defineVideoStream(v.id, count, std::uint16_t(v.width), std::uint16_t(v.height),
                                   v.codec, v.deblocking, v.smoothing)});
        tags.push_back({kVideoFrame, videoFrame(v.id, std::uint16_t(i), v.frames[i])});
        Place p = place;
        p.version = std::max(p.version, 2);
        p.depth = 1;
        p.ratio = int(i);
        if (i == 0) {
            p.characterId = v.id;
        } else {
            // Later frames move the instance to the next ratio and change nothing else.
            p = Place{};
            p.move = true;
            p.depth = 1;
            p.ratio = int(i);
        }
        tags.push_back(placeTag(p));
        addFrame(movie, tags);
    }
    return movie.build();
}

Bytes netStreamMovie(const std::string& url, int width, int height, int frames, double frameRate,
                     const std::string& actions) {
    MovieBuilder movie;
    movie.stage({0, width * 20, 0, height * 20}).frameRate(frameRate).background(255, 255, 255);
    Place screen;
    screen.depth = 1;
    screen.characterId = 1;
    screen.name = "screen";
    const std::string script = R"(
        push "nc", 0, "NetConnection"
        newObject
        setVariable
        push null, 1, "nc"
        getVariable
        push "connect"
        callMethod
        pop
        push "ns"
        push "nc"
        getVariable
        push 1, "NetStream"
        newObject
        setVariable
        push "ns"
        getVariable
        push "onStatus"
        function (info) {
          push "status "
          push "info"
          getVariable
          push "code"
          getMember
          add2
          trace
        }
        setMember
        push "ns"
        getVariable
        push "onMetaData"
        function (m) {
          push "metadata "
          push "m"
          getVariable
          push "width"
          getMember
          add2
          trace
        }
        setMember
        push "ns"
        getVariable
        push 1, "screen"
        getVariable
        push "attachVideo"
        callMethod
        pop
        push ")" + url + R"(", 1, "ns"
        getVariable
        push "play"
        callMethod
        pop
    )" + actions;
    addFrame(movie, {{kDefineVideoStream,
                      defineVideoStream(1, 0, std::uint16_t(width), std::uint16_t(height), 2)},
                     placeTag(screen),
                     actionTag(assemble(script))});
    for (int i = 1; i < frames; ++i)
        addFrame(movie, i + 1 == frames ? std::vector<Tag>{actionTag(assemble("stop"))}
                                        : std::vector<Tag>{});
    return movie.build();
}

}  // namespace swf::testing
