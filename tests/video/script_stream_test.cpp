// The script classes of video as movies use them: the handlers a NetStream calls (onStatus,
// onMetaData, onCuePoint, the handlers of the stream's script data) with the values the file
// holds, and the properties scripts read while it plays.

#include <gtest/gtest.h>

#include "ffmpeg_clips.h"
#include "picture_compare.h"
#include "stream_scene.h"
#include "swf/format/amf0.h"
#include "swf/video/decoder.h"
#include "swf/video/flv_file.h"
#include "video_writer.h"

namespace swf::testing {
namespace {

using amf0::Value;
using Lines = std::vector<std::string>;

int largestDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 255;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

Bytes scriptBody(const std::string& name, const Value& argument) {
    amf0::Encoder e;
    e.writeValue(Value::makeString(name));
    e.writeValue(argument);
    return e.take();
}

Value cuePoint(const std::string& name, double seconds, const std::string& type, Value params) {
    return Value::makeObject({{"name", Value::makeString(name)},
                              {"time", Value::makeNumber(seconds)},
                              {"type", Value::makeString(type)},
                              {"parameters", std::move(params)}});
}

const char* kHandlers = R"(
    var nc = new NetConnection();
    nc.connect(null);
    var ns = new NetStream(nc);
    ns.onStatus = function (info) {
        var details = info.details == undefined ? "" : " " + info.details;
        trace("status " + info.code + " " + info.level + details);
        if (info.code == "NetStream.Play.Stop") ns.seek(9);
    };
    ns.onMetaData = function (m) {
        trace("metadata " + m.duration + " " + m.cuePoints.length + " " + m.cuePoints[1].name);
    };
    ns.onCuePoint = function (c) {
        trace("cue " + c.name + " " + c.time + " " + c.type + " " + c.parameters.lang);
    };
    ns.onTextData = function (d) { trace("text " + d.text + " at " + ns.time); };
    screen.attachVideo(ns);
    ns.play("cues.flv");
    trace("before " + screen.width + " " + ns.time + " " + ns.bytesLoaded);
)";

TEST(ScriptStream, HandlersHearTheFilesScriptDataInOrder) {
    FlvBuilder f;
    const Value en = Value::makeObject({{"lang", Value::makeString("en")}});
    f.script(scriptBody(
        "onMetaData",
        Value::makeEcmaArray(
            {{"duration", Value::makeNumber(0.5)},
             {"cuePoints", Value::makeStrictArray({cuePoint("start", 0, "navigation", en),
                                                   cuePoint("chapter", 0.3, "event", en)})}})));
    f.tag(18, 0, scriptBody("onCuePoint", cuePoint("start", 0, "navigation", en)));
    for (std::uint32_t t = 0; t <= 500; t += 100) {
        f.video(t, t == 0 ? 1 : 2, 2, Bytes(8, 0x42));
        if (t == 200)
            f.tag(18, t,
                  scriptBody("onTextData",
                             Value::makeObject({{"text", Value::makeString("hello")}})));
        // Not a handler's name: the stream's own method is not called by the file.
        if (t == 400) f.tag(18, t, scriptBody("close", Value::makeNull()));
    }
    StreamScene scene(kHandlers, 32, 24);
    scene.files["cues.flv"] = f.bytes();
    // The first frame's script has run: what it started is heard between frames, and nothing
    // is known of the stream yet.
    EXPECT_EQ(scene.takeLines(), Lines{"before 0 0 0"});
    scene.advance(1);
    EXPECT_EQ(scene.takeLines(),
              (Lines{"status NetStream.Play.Start status", "metadata 0.5 2 chapter",
                     "status NetStream.Buffer.Full status", "cue start 0 navigation en"}));
    scene.advance(2);
    EXPECT_EQ(scene.takeLines(), Lines{"text hello at 0.2"});
    scene.advance(1);
    EXPECT_EQ(scene.takeLines(), Lines{"cue chapter 0.3 event en"}) << "listed in the metadata";
    scene.advance(2);
    EXPECT_EQ(scene.takeLines(),
              (Lines{"status NetStream.Buffer.Flush status", "status NetStream.Play.Stop status",
                     "status NetStream.Buffer.Empty status"}));
    // Its handler sought past the end: told how far it may go.
    scene.advance(1);
    EXPECT_EQ(scene.takeLines(), Lines{"status NetStream.Seek.InvalidTime error 0.5"});
}

// The codec's deblocking filter (H.264's loop filter here) follows Video.deblocking and the
// quality: each picture drawn is exactly the decode with the filter on or off, as asked.
TEST(ScriptStream, DeblockingFollowsTheVideoAndTheQuality) {
    ClipSpec spec;
    spec.encoder = "libx264";
    spec.pattern = "mandelbrot";
    const Clip clip = encodeClip(spec);
    // Frame 3 decoded both ways (an inter frame, built on filtered or unfiltered pictures).
    auto decodeFrame3 = [&](bool deblocking) {
        video::DecoderOptions o;
        o.codec = video::Codec::Avc;
        o.container = video::Container::Flv;
        o.deblocking = deblocking ? video::Deblocking::AsCoded : video::Deblocking::Off;
        video::Decoder decoder(o);
        video::Picture picture;
        int pictures = 0;
        for (const auto& p : video::indexFlv(clip.flv).video)
            if (decoder.decode(p.packet, p.key, picture) && ++pictures == 4) break;
        return toImage(picture);
    };
    const QImage filtered = decodeFrame3(true), unfiltered = decodeFrame3(false);
    ASSERT_GT(largestDifference(filtered, unfiltered), 4) << "the filter shows in this clip";

    struct Case {
        const char* setting;  // a script's Video.deblocking, or none
        Renderer::Quality quality;
        bool deblocked;
    };
    const Case cases[] = {
        {"", Renderer::Quality::High, true},   {"", Renderer::Quality::Low, false},
        {"1", Renderer::Quality::High, false}, {"0", Renderer::Quality::Low, false},
        {"2", Renderer::Quality::Low, true},   {"5", Renderer::Quality::Medium, true},
    };
    for (const Case& c : cases) {
        std::string source = R"(
            var nc = new NetConnection();
            nc.connect(null);
            var ns = new NetStream(nc);
            screen.attachVideo(ns);
            ns.play("clip.flv");
        )";
        if (*c.setting) source += std::string("screen.deblocking = ") + c.setting + ";";
        StreamScene scene(source, 160, 120);
        scene.files["clip.flv"] = clip.flv;
        scene.advance(4);  // the clock at 0.3 s
        const QImage drawn = scene.render(c.quality);
        const QImage& expected = c.deblocked ? filtered : unfiltered;
        EXPECT_EQ(largestDifference(drawn, expected), 0)
            << "setting '" << c.setting << "' quality " << int(c.quality);
    }
}

}  // namespace
}  // namespace swf::testing
