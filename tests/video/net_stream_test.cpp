// An FLV stream played as a movie's NetStream plays it: the status events in order while the
// bytes arrive and the clock runs, seeking to key frames, pausing, metadata, the pictures of
// each moment, and streams that are not FLV or never end.

#include <gtest/gtest.h>

#include "ffmpeg_clips.h"
#include "picture_compare.h"
#include "swf/format/amf0.h"
#include "swf/video/net_stream.h"
#include "video_writer.h"

namespace swf::video {
namespace {

using testing::compareRgb;

// Sorenson, 160x120, 12 frames at 10 a second (0 to 1.1 s), key frames at 0, 0.5 and 1.0 s.
const testing::Clip& clip() {
    static const testing::Clip c = testing::encodeClip({});
    return c;
}

std::vector<std::string> codes(NetStream& s) {
    std::vector<std::string> out;
    for (const NetStatus& st : s.takeStatus()) out.push_back(st.code);
    return out;
}

bool shows(NetStream& s, int frame) {
    return compareRgb(s.picture(), clip().frames[std::size_t(frame)], 160, 120).closeEnough();
}

using Codes = std::vector<std::string>;

TEST(NetStream, StatusSequenceWhileBytesArriveAndTheClockRuns) {
    const auto& flv = clip().flv;
    NetStream s;
    s.setBufferTime(0.3);
    s.play();
    EXPECT_EQ(codes(s), Codes{"NetStream.Play.Start"});
    // About half the file: more than the buffer time is in.
    s.feed(std::span(flv).first(flv.size() / 2));
    EXPECT_EQ(codes(s), Codes{"NetStream.Buffer.Full"});
    EXPECT_GT(s.bufferLength(), 0.3);
    EXPECT_TRUE(shows(s, 0));
    s.advance(0.25);
    EXPECT_TRUE(shows(s, 2));
    // The clock catches up with what arrived: waiting, and the clock stands.
    s.advance(10);
    EXPECT_EQ(codes(s), Codes{"NetStream.Buffer.Empty"});
    const double stood = s.time();
    s.advance(1);
    EXPECT_EQ(s.time(), stood);
    s.feed(std::span(flv).subspan(flv.size() / 2));
    s.finish();
    EXPECT_EQ(codes(s), Codes{"NetStream.Buffer.Full"});
    s.advance(0.1);
    EXPECT_TRUE(codes(s).empty());
    // Every byte is in; once what is left fits the buffer time it is flushed, then it stops.
    s.advance(0.79 - s.time());
    EXPECT_TRUE(codes(s).empty());
    s.advance(0.02);
    EXPECT_EQ(codes(s), Codes{"NetStream.Buffer.Flush"});
    s.advance(5);
    EXPECT_EQ(codes(s), (Codes{"NetStream.Play.Stop", "NetStream.Buffer.Empty"}));
    EXPECT_NEAR(s.time(), 1.1, 1e-9);
    EXPECT_TRUE(shows(s, 11));
    EXPECT_EQ(s.bytesLoaded(), flv.size());
    EXPECT_EQ(s.bytesTotal(), flv.size());
}

TEST(NetStream, SeekGoesToTheKeyFrameBeforeAndPauseHoldsTheClock) {
    NetStream s;
    s.play();
    s.feed(clip().flv);
    s.finish();
    (void)codes(s);
    struct Case {
        double to, landed;
        int frame;
        bool flushed;  // what is left fits the buffer time (0.1 s)
    };
    for (Case c : {Case{0.8, 0.5, 5, false}, Case{0.49, 0.0, 0, false}, Case{1.05, 1.0, 10, true},
                   Case{-3, 0.0, 0, false}}) {
        s.seek(c.to);
        Codes said = {"NetStream.Seek.Notify", "NetStream.Buffer.Full"};
        if (c.flushed) said.push_back("NetStream.Buffer.Flush");
        EXPECT_EQ(codes(s), said) << c.to;
        EXPECT_NEAR(s.time(), c.landed, 1e-9) << c.to;
        EXPECT_TRUE(shows(s, c.frame)) << c.to;
    }
    // Past the end: an error saying how far one may go, and the clock stays.
    s.seek(9);
    const auto invalid = s.takeStatus();
    ASSERT_EQ(invalid.size(), 1u);
    EXPECT_EQ(invalid[0], (NetStatus{"NetStream.Seek.InvalidTime", "error", 1.1}));
    EXPECT_NEAR(s.time(), 0.0, 1e-9);
    s.seek(0.5);
    (void)codes(s);
    s.pause();
    s.advance(0.3);
    EXPECT_NEAR(s.time(), 0.5, 1e-9);
    s.resume();
    s.advance(0.3);
    EXPECT_NEAR(s.time(), 0.8, 1e-9);
    EXPECT_TRUE(shows(s, 8));
    EXPECT_EQ(codes(s), (Codes{"NetStream.Pause.Notify", "NetStream.Unpause.Notify"}));
    s.close();
    EXPECT_TRUE(s.picture().isNull());
}

// H.264 in FLV: its configuration packet comes first, and a seek back decodes from a key
// frame after it.
TEST(NetStream, H264PlaysAndSeeksLikeTheOthers) {
    testing::ClipSpec spec;
    spec.encoder = "libx264";
    const testing::Clip h264 = testing::encodeClip(spec);
    NetStream s;
    s.play();
    s.feed(h264.flv);
    s.finish();
    auto showsFrame = [&](int frame) {
        return compareRgb(s.picture(), h264.frames[std::size_t(frame)], 160, 120).closeEnough();
    };
    for (int frame = 0; frame < 12; ++frame) {
        EXPECT_TRUE(showsFrame(frame)) << frame;
        s.advance(0.1);
    }
    for (auto [to, frame] : {std::pair{0.75, 5}, std::pair{0.3, 0}, std::pair{1.0, 10}}) {
        s.seek(to);
        EXPECT_TRUE(showsFrame(frame)) << to;
        s.advance(0.1);
        EXPECT_TRUE(showsFrame(frame + 1)) << to;
    }
}

TEST(NetStream, MetadataOnceItArrives) {
    NetStream s;
    s.play();
    EXPECT_FALSE(s.takeMetadata());
    s.feed(clip().flv);
    const auto m = s.takeMetadata();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->width, 160);
    EXPECT_EQ(m->height, 120);
    EXPECT_EQ(m->frameRate, 10);
    EXPECT_EQ(m->videoCodecId, 2);
    EXPECT_FALSE(s.takeMetadata()) << "once";
}

TEST(NetStream, SourcesThatAreNotStreamsAreErrors) {
    NetStream missing;
    missing.play();
    missing.streamNotFound();
    const auto st = missing.takeStatus();
    ASSERT_EQ(st.size(), 2u);
    EXPECT_EQ(st[1], (NetStatus{"NetStream.Play.StreamNotFound", "error"}));

    NetStream notFlv;
    notFlv.play();
    const std::vector<std::uint8_t> swf = {'F', 'W', 'S', 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    notFlv.feed(swf);
    notFlv.finish();
    EXPECT_EQ(codes(notFlv),
              (Codes{"NetStream.Play.Start", "NetStream.Play.FileStructureInvalid"}));
    EXPECT_TRUE(notFlv.picture().isNull());
}

// A stream that goes on past the video budget plays what fits and then ends.
TEST(NetStream, StreamPastItsBudgetEnds) {
    NetStreamLimits limits;
    limits.maxVideoBytes = 4000;
    NetStream s(limits);
    s.play();
    testing::FlvBuilder head;
    s.feed(head.bytes());
    for (std::uint32_t i = 0; i < 10000; ++i) {
        testing::FlvBuilder one;
        one.video(i * 10, 1, 2, std::vector<std::uint8_t>(100, 0x11));
        s.feed(std::span(one.bytes()).subspan(13));
    }
    EXPECT_FALSE(s.warnings().empty());
    s.advance(1000);
    const Codes c = codes(s);
    EXPECT_EQ(c.back(), "NetStream.Buffer.Empty");
    EXPECT_NE(std::find(c.begin(), c.end(), "NetStream.Play.Stop"), c.end());
    EXPECT_LT(s.time(), 1.0);  // the budget held about 40 frames, 0.4 s
}

// Script data as it plays: the cue points an encoder embedded and those the metadata lists
// (one event when both name the same point), other "on" handlers' tags, each when the clock
// reaches it; a seek back gives them again. Tags naming the stream's own methods, and damaged
// ones, are no events.
namespace cues {

using amf0::Property;
using amf0::Value;

Value cuePoint(const std::string& name, double seconds) {
    return Value::makeObject({{"name", Value::makeString(name)},
                              {"time", Value::makeNumber(seconds)},
                              {"type", Value::makeString("event")}});
}

testing::Bytes scriptBody(const std::string& name, const Value& argument) {
    amf0::Encoder e;
    e.writeValue(Value::makeString(name));
    e.writeValue(argument);
    return e.take();
}

// Video every 0.1 s from 0 to 1.0, key frames at 0 and 0.5 (their pictures are not looked at).
testing::Bytes cueFile() {
    testing::FlvBuilder f;
    f.script(scriptBody(
        "onMetaData",
        Value::makeEcmaArray(
            {{"duration", Value::makeNumber(1.0)},
             {"cuePoints", Value::makeStrictArray({cuePoint("intro", 0), cuePoint("middle", 0.5),
                                                   cuePoint("listed only", 0.75)})}})));
    f.tag(18, 0, scriptBody("onCuePoint", cuePoint("intro", 0)));
    for (std::uint32_t t = 0; t <= 1000; t += 100) {
        f.video(t, t % 500 == 0 ? 1 : 2, 2, testing::Bytes(8, 0x42));
        if (t == 300)
            f.tag(18, t,
                  scriptBody("onTextData", Value::makeObject({{"text", Value::makeString("hi")}})));
        if (t == 500) f.tag(18, t, scriptBody("onCuePoint", cuePoint("middle", 0.5)));
        if (t == 600) f.tag(18, t, scriptBody("close", Value::makeNull()));
        if (t == 700) f.tag(18, t, {0x02, 0x00, 0x0A, 'o', 'n'});  // a name cut short
        if (t == 900) f.tag(18, t, scriptBody("onCuePoint", cuePoint("late", 0.9)));
    }
    return f.bytes();
}

// "status CODE", or "HANDLER NAME" (the argument's name, or its text).
std::vector<std::string> said(NetStream& s) {
    std::vector<std::string> out;
    for (const NetNotice& n : s.takeNotices()) {
        if (const auto* st = std::get_if<NetStatus>(&n)) {
            out.push_back("status " + st->code);
            continue;
        }
        const auto& e = std::get<StreamEvent>(n);
        const Value* name = e.argument.find("name");
        if (!name) name = e.argument.find("text");
        out.push_back(e.handler + " " + (name ? name->text : "?") +
                      (e.fromMetadata ? " (listed)" : ""));
    }
    return out;
}

}  // namespace cues

TEST(NetStream, ScriptDataAndCuePointsWhenTheClockReachesThem) {
    NetStream s;
    s.play();
    s.feed(cues::cueFile());
    s.finish();
    EXPECT_EQ(cues::said(s), (Codes{"status NetStream.Play.Start", "status NetStream.Buffer.Full",
                                    "onCuePoint intro"}));
    struct Step {
        double seconds;
        Codes said;
    };
    const std::vector<Step> steps = {
        {0.25, {}},
        {0.05, {"onTextData hi"}},
        {0.2, {"onCuePoint middle"}},
        {0.3, {"onCuePoint listed only (listed)"}},
        {0.1, {"onCuePoint late", "status NetStream.Buffer.Flush"}},
        {0.2, {"status NetStream.Play.Stop", "status NetStream.Buffer.Empty"}},
    };
    for (const Step& step : steps) {
        s.advance(step.seconds);
        EXPECT_EQ(cues::said(s), step.said) << s.time();
    }
    // Back to the key frame at 0.5: the cue point there is due again, and what follows.
    s.seek(0.6);
    EXPECT_EQ(cues::said(s), (Codes{"status NetStream.Seek.Notify", "status NetStream.Buffer.Full",
                                    "onCuePoint middle"}));
    s.advance(0.3);
    EXPECT_EQ(cues::said(s), Codes{"onCuePoint listed only (listed)"});
    // Statuses read alone leave the events for later.
    s.advance(0.15);
    EXPECT_EQ(codes(s), Codes{"NetStream.Buffer.Flush"});
    EXPECT_EQ(cues::said(s), Codes{"onCuePoint late"});
}

TEST(NetStream, ScriptEventsAreBounded) {
    NetStreamLimits limits;
    limits.events.maxEvents = 50;
    NetStream s(limits);
    s.play();
    testing::FlvBuilder f;
    for (std::uint32_t i = 0; i < 1000; ++i)
        f.tag(18, i, cues::scriptBody("onCuePoint", cues::cuePoint("p", i / 1000.0)));
    s.feed(f.bytes());
    s.finish();
    s.advance(5);
    const auto notices = s.takeNotices();
    const auto events = std::count_if(notices.begin(), notices.end(), [](const NetNotice& n) {
        return std::holds_alternative<StreamEvent>(n);
    });
    EXPECT_EQ(events, 50);
    ASSERT_FALSE(s.warnings().empty());
    EXPECT_NE(s.warnings().back().find("script events"), std::string::npos);
}

}  // namespace
}  // namespace swf::video
