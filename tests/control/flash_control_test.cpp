#include "control_fixture.h"
#include "host/runtime_error.h"
#include "swf/player/player.h"

#include <QDir>
#include <QImage>
#include <QUrl>

namespace {

using namespace std::chrono_literals;
using control::DispId;
using control::FlashControl;
using control::VariantBool;
using swf::testing::Bytes;
using swf::testing::Compression;
using swf::testing::MovieBuilder;

class FlashControlTest : public control::testing::ControlTest {
  protected:
    // A control with a five-frame movie open, timed by the test's clock.
    void openFiveFrames(FlashControl& control) {
        useTestClock(control);
        control.put(DispId::Movie, write("five.swf", control::testing::movingSquareMovie(5, 10)));
        ASSERT_NE(control.player(), nullptr);
    }
    static int frameOf(const FlashControl& control) { return control.player()->currentFrame(); }
};

TEST_F(FlashControlTest, LocalMoviesOpenFromAPathARelativePathOrAFileUrl) {
    const Bytes red = MovieBuilder()
                          .version(6)
                          .stage({0, 400 * 20, 0, 200 * 20})
                          .frameRate(12.5)
                          .compression(Compression::Lzma)
                          .background(200, 10, 20)
                          .showFrame()
                          .showFrame()
                          .build();
    const QString path = write("red.swf", red);
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    for (const QString& source :
         {path, QString("red.swf"), QString("./red.swf"), QUrl::fromLocalFile(path).toString()}) {
        FlashControl control;
        control.put(DispId::Movie, source);
        ASSERT_TRUE(control.movie().has_value()) << source.toStdString();
        const control::MovieInfo& info = *control.movie();
        EXPECT_EQ(info.signature, 'Z');
        EXPECT_EQ(info.version, 6);
        EXPECT_EQ(info.stage, QRectF(0, 0, 400, 200));
        EXPECT_DOUBLE_EQ(info.frameRate, 12.5);
        EXPECT_EQ(info.frameCount, 2);
        EXPECT_EQ(info.background, QColor(200, 10, 20));
        EXPECT_EQ(control.settings().movie, source);
        EXPECT_EQ(control.loadState(), FlashControl::LoadState::Ready);
        ASSERT_NE(control.player(), nullptr);
        EXPECT_EQ(control.player()->currentFrame(), 1) << "a movie opened starts at frame 1";
        EXPECT_TRUE(control.player()->isPlaying()) << "play is on by design";
    }
    QDir::setCurrent(before);
}

TEST_F(FlashControlTest, UnusableSourcesRaiseErrorsNamingTheFileAndTheReason) {
    const QString notSwf = write("notes.swf", QByteArray("Hello world, this is text"));
    Bytes cut = control::testing::movingSquareMovie(3);
    cut.resize(10);
    const QString truncated = write("cut.swf", cut);
    Bytes damaged = MovieBuilder().compression(Compression::Zlib).showFrame().build();
    for (std::size_t i = 9; i < damaged.size(); ++i) damaged[i] ^= 0x5A;
    const QString broken = write("broken.swf", damaged);
    const QString empty = write("empty.swf", QByteArray());
    // Its first frame keeps 100 KB of script bytes, against a budget of 64 KB.
    const QString hungry = write(
        "hungry.swf",
        MovieBuilder().tag(swf::testing::kDoAction, Bytes(100'000, 0x07)).showFrame().build());
    struct Case {
        QString source;
        int number;
        QStringList mentions;
        std::size_t movieMemory = 0;  // the control's memory budget for the movie, if not 0
    };
    const Case cases[] = {
        {dir.filePath("missing.swf"), host::RuntimeError::kFileNotFound, {"missing.swf"}},
        {"missing-here.swf", host::RuntimeError::kFileNotFound, {"missing-here.swf"}},
        {dir.path(), host::RuntimeError::kPathFileAccessError, {"folder"}},
        {"/dev/null", host::RuntimeError::kPathFileAccessError, {"/dev/null", "regular"}},
        {notSwf, host::RuntimeError::kInvalidFileFormat, {"notes.swf", "not a Flash movie"}},
        {empty, host::RuntimeError::kInvalidFileFormat, {"empty.swf", "not a Flash movie"}},
        {truncated, host::RuntimeError::kInvalidFileFormat, {"cut.swf", "header"}},
        {broken, host::RuntimeError::kInvalidFileFormat, {"broken.swf"}},
        {"ftp://example.org/a.swf", host::RuntimeError::kBadFileName, {"ftp", "example.org"}},
        {"mailto:someone@example.org", host::RuntimeError::kBadFileName, {"mailto"}},
        {"http:///a.swf", host::RuntimeError::kBadFileName, {"no host"}},
        {"http://127.0.0.1:99999/a.swf",
         host::RuntimeError::kBadFileName,
         {"\"http://127.0.0.1:99999/a.swf\" has an invalid port."}},
        {hungry,
         7,
         {"hungry.swf", "This movie needs more memory than Quelmar allows a movie."},
         64'000},
        {"file://server/share/a.swf", host::RuntimeError::kFileNotFound, {"//server/share/a.swf"}},
    };
    for (const Case& c : cases) {
        FlashControl control;
        if (c.movieMemory) {
            control::MovieFetchLimits limits;
            limits.maxMovieMemory = c.movieMemory;
            control.setFetchLimits(limits);
        }
        try {
            control.put(DispId::Movie, c.source);
            ADD_FAILURE() << "no error for " << c.source.toStdString();
        } catch (const host::RuntimeError& e) {
            EXPECT_EQ(e.number(), c.number) << c.source.toStdString();
            for (const QString& word : c.mentions)
                EXPECT_TRUE(e.description().contains(word))
                    << word.toStdString() << " in " << e.description().toStdString();
        }
        EXPECT_FALSE(control.movie().has_value());
        EXPECT_EQ(control.player(), nullptr);
        EXPECT_EQ(control.loadState(), FlashControl::LoadState::Empty);
    }
}

TEST_F(FlashControlTest, PlaybackCallsMoveTheRealPlayer) {
    FlashControl control;
    openFiveFrames(control);
    struct Step {
        const char* what;
        std::function<void()> call;
        int frame;
        bool playing;
    };
    const Step steps[] = {
        {"Forward", [&] { control.call(DispId::Forward); }, 2, false},
        {"Forward", [&] { control.call(DispId::Forward); }, 3, false},
        {"Back", [&] { control.call(DispId::Back); }, 2, false},
        {"Play", [&] { control.call(DispId::Play); }, 2, true},
        {"Rewind", [&] { control.call(DispId::Rewind); }, 1, false},
        {"Back at frame 1", [&] { control.call(DispId::Back); }, 1, false},
        {"Playing true", [&] { control.put(DispId::Playing, VariantBool::of(true)); }, 1, true},
        {"a frame's time", [&] { advance(control, 100ms); }, 2, true},
        {"Stop", [&] { control.call(DispId::Stop); }, 2, false},
        {"time while stopped", [&] { advance(control, 1s); }, 2, false},
        {"Play", [&] { control.call(DispId::Play); }, 2, true},
        {"Playing false", [&] { control.put(DispId::Playing, VariantBool::of(false)); }, 2, false},
        {"Forward to the end",
         [&] {
             for (int i = 0; i < 9; ++i) control.call(DispId::Forward);
         },
         5, false},
    };
    for (const Step& s : steps) {
        s.call();
        EXPECT_EQ(frameOf(control), s.frame) << s.what;
        EXPECT_EQ(control.player()->isPlaying(), s.playing) << s.what;
    }
}

TEST_F(FlashControlTest, LoopDecidesWhatFollowsTheLastFrame) {
    FlashControl control;
    openFiveFrames(control);
    control.call(DispId::Play);
    for (int i = 0; i < 4; ++i) advance(control, 100ms);
    EXPECT_EQ(frameOf(control), 5);
    advance(control, 100ms);
    EXPECT_EQ(frameOf(control), 1) << "loop is on by design";

    control.put(DispId::Loop, VariantBool::of(false));
    for (int i = 0; i < 6; ++i) advance(control, 100ms);
    EXPECT_EQ(frameOf(control), 5);
    EXPECT_FALSE(control.player()->isPlaying()) << "without loop the movie halts at its end";
    EXPECT_FALSE(control.isTicking());

    control.call(DispId::Play);
    EXPECT_EQ(frameOf(control), 1) << "Play after the end of a movie that does not loop";
    EXPECT_TRUE(control.player()->isPlaying());
    advance(control, 100ms);
    EXPECT_EQ(frameOf(control), 2);

    // Stopped by hand on the last frame with loop on, Play goes on to frame 1.
    control.put(DispId::Loop, VariantBool::of(true));
    for (int i = 0; i < 3; ++i) control.call(DispId::Forward);
    control.call(DispId::Play);
    EXPECT_EQ(frameOf(control), 5);
    advance(control, 100ms);
    EXPECT_EQ(frameOf(control), 1);
}

TEST_F(FlashControlTest, CallsBeforeAMovieApplyToTheMovieOpenedNext) {
    FlashControl control;
    control.call(DispId::Stop);
    control.put(DispId::Loop, VariantBool::of(false));
    openFiveFrames(control);
    EXPECT_FALSE(control.player()->isPlaying());
    EXPECT_FALSE(control.player()->loops());
    EXPECT_EQ(frameOf(control), 1);

    // A movie opened in place of another starts from frame 1 again.
    control.call(DispId::Play);
    advance(control, 250ms);
    EXPECT_EQ(frameOf(control), 3);
    control.put(DispId::Movie, write("again.swf", control::testing::movingSquareMovie(5, 10)));
    EXPECT_EQ(frameOf(control), 1);
    EXPECT_TRUE(control.player()->isPlaying());

    control.put(DispId::Movie, QString());
    EXPECT_EQ(control.player(), nullptr);
    EXPECT_EQ(control.loadState(), FlashControl::LoadState::Empty);
}

TEST_F(FlashControlTest, FramesBehindAreSteppedAndTheLongStallsForgiven) {
    FlashControl control;
    useTestClock(control);
    control.put(DispId::Movie, write("long.swf", control::testing::movingSquareMovie(200, 20)));
    advance(control, 160ms);
    EXPECT_EQ(frameOf(control), 4) << "three frames due in one tick are all stepped";
    advance(control, 60s);
    EXPECT_EQ(frameOf(control), 9) << "a long stall replays only a quarter second";
    advance(control, 50ms);
    EXPECT_EQ(frameOf(control), 10);
}

TEST_F(FlashControlTest, DesignSettingsAndBadCalls) {
    FlashControl control;
    EXPECT_TRUE(control.settings().loop);
    EXPECT_TRUE(control.settings().playing);
    EXPECT_EQ(control.settings().quality, "High");
    EXPECT_EQ(control.quality(), control::MovieQuality::High);
    EXPECT_EQ(control.settings().scaleMode, 0);
    EXPECT_EQ(control.settings().zoom, 100);
    EXPECT_EQ(control.contextMenuPolicy(), Qt::DefaultContextMenu);
    EXPECT_EQ(control.focusPolicy(), Qt::StrongFocus);

    // Settings the control does not have are accepted and change nothing.
    control.dispatch(control::CallKind::PropertyPut, static_cast<DispId>(999), {QString("x")});
    control.dispatch(control::CallKind::PropertyPut, static_cast<DispId>(-4), {});
    EXPECT_TRUE(control.settings().loop);

    EXPECT_THROW(control.call(DispId::Loop), host::RuntimeError);
    EXPECT_THROW(control.put(DispId::Play, std::int32_t{1}), host::RuntimeError);
    EXPECT_THROW(control.call(DispId::Zoom, {QString("wide")}), host::RuntimeError);
    EXPECT_THROW(control.call(DispId::Zoom), host::RuntimeError);
    EXPECT_THROW(control.call(DispId::Play, {std::int32_t{1}}), host::RuntimeError);
    EXPECT_THROW(control.dispatch(control::CallKind::Method, static_cast<DispId>(999), {}),
                 host::RuntimeError);
}

TEST_F(FlashControlTest, QualityCallsSetTheDrawingQuality) {
    using control::DrawQuality;
    using control::MovieQuality;
    FlashControl control;
    struct Step {
        std::function<void()> call;
        MovieQuality quality;
        DrawQuality drawn;
    };
    const Step steps[] = {
        {[&] { control.put(DispId::Quality, std::int32_t{0}); }, MovieQuality::Low,
         DrawQuality::Low},
        {[&] { control.put(DispId::Quality, std::int32_t{1}); }, MovieQuality::High,
         DrawQuality::High},
        {[&] { control.put(DispId::Quality, std::int32_t{7}); }, MovieQuality::High,
         DrawQuality::High},
        {[&] { control.put(DispId::Quality2, QString("medium")); }, MovieQuality::Medium,
         DrawQuality::Medium},
        {[&] { control.put(DispId::Quality2, QString("")); }, MovieQuality::Medium,
         DrawQuality::Medium},
        {[&] { control.put(DispId::Quality2, QString("BEST")); }, MovieQuality::Best,
         DrawQuality::Best},
        {[&] { control.put(DispId::Quality2, QString("AutoLow")); }, MovieQuality::AutoLow,
         DrawQuality::Low},
        {[&] { control.put(DispId::Quality2, QString("autohigh")); }, MovieQuality::AutoHigh,
         DrawQuality::High},
        {[&] { control.put(DispId::Quality2, QString("Ultra")); }, MovieQuality::AutoHigh,
         DrawQuality::High},
    };
    for (const Step& s : steps) {
        s.call();
        EXPECT_EQ(control.quality(), s.quality);
        EXPECT_EQ(control.drawQuality(), s.drawn);
        EXPECT_EQ(control.settings().quality, control::qualityName(s.quality));
    }
}

TEST_F(FlashControlTest, AutomaticQualityDropsWhenFramesAreDroppedAndRecovers) {
    FlashControl control;
    openFiveFrames(control);
    control.put(DispId::Quality2, QString("AutoHigh"));
    advance(control, 300ms);  // three frames due at once
    EXPECT_EQ(control.drawQuality(), control::DrawQuality::Low);
    for (int i = 0; i < 30; ++i) advance(control, 100ms);
    EXPECT_EQ(control.drawQuality(), control::DrawQuality::High);
}

TEST_F(FlashControlTest, TheViewFollowsZoomScaleAndAlignment) {
    FlashControl control;
    control.resize(1100, 400);
    control.put(DispId::Movie, write("view.swf", control::testing::stillMovie()));
    const QRectF stageTwips(0, 0, 550 * 20, 400 * 20);
    struct Step {
        const char* what;
        std::function<void()> call;
        QRectF shown;
    };
    const Step steps[] = {
        {"design: show all, centred", [] {}, {275, 0, 550, 400}},
        {"align left", [&] { control.put(DispId::AlignMode, std::int32_t{1}); }, {0, 0, 550, 400}},
        {"zoom 50 about the centre",
         [&] { control.call(DispId::Zoom, {std::int32_t{50}}); },
         {-550, -200, 1100, 800}},
        {"zoom 0 resets", [&] { control.call(DispId::Zoom, {std::int32_t{0}}); }, {0, 0, 550, 400}},
        {"no border",
         [&] { control.put(DispId::ScaleMode, std::int32_t{1}); },
         {0, -200, 1100, 800}},
        {"exact fit", [&] { control.put(DispId::ScaleMode, std::int32_t{2}); }, {0, 0, 1100, 400}},
        {"no scale, right and bottom",
         [&] {
             control.put(DispId::ScaleMode, std::int32_t{3});
             control.put(DispId::AlignMode, std::int32_t{10});
         },
         {550, 0, 550, 400}},
        {"zoom 200 shows twice the stage",
         [&] { control.call(DispId::Zoom, {std::int32_t{200}}); },
         {550, 100, 275, 200}},
        {"show all, centred, resized",
         [&] {
             control.put(DispId::ScaleMode, std::int32_t{0});
             control.put(DispId::AlignMode, std::int32_t{0});
             control.call(DispId::Zoom, {std::int32_t{100}});
             control.resize(275, 400);
         },
         {0, 100, 275, 200}},
    };
    for (const Step& s : steps) {
        s.call();
        const QRectF shown = control.viewTransform().mapRect(stageTwips);
        EXPECT_NEAR(shown.x(), s.shown.x(), 1e-6) << s.what;
        EXPECT_NEAR(shown.y(), s.shown.y(), 1e-6) << s.what;
        EXPECT_NEAR(shown.width(), s.shown.width(), 1e-6) << s.what;
        EXPECT_NEAR(shown.height(), s.shown.height(), 1e-6) << s.what;
    }
}

TEST_F(FlashControlTest, ContainerSizeIsInTwips) {
    FlashControl control;
    control.setHeight(3015);
    control.setWidth(4095.5f);
    EXPECT_EQ(control.height(), 201);
    EXPECT_EQ(control.width(), 273);
    EXPECT_EQ(control.Height(), 3015.0f);
    EXPECT_EQ(control.Width(), 4095.5f);
    EXPECT_THROW(control.setHeight(-15), host::RuntimeError);
}

// Every prefix of a movie, and the movie with bytes overwritten, either opens and plays or is
// refused with a runtime error; none may crash or hang the control.
TEST_F(FlashControlTest, CutAndDamagedMoviesOpenOrAreRefused) {
    FlashControl control;
    control.resize(120, 90);
    useTestClock(control);
    const Bytes whole = control::testing::movingSquareMovie(6);
    std::vector<Bytes> variants;
    for (std::size_t size = 0; size < whole.size(); ++size)
        variants.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    for (std::size_t at = 8; at < whole.size(); at += 3) {
        Bytes damaged = whole;
        damaged[at] = static_cast<std::uint8_t>(damaged[at] ^ 0xA5);
        variants.push_back(damaged);
    }
    int opened = 0;
    for (const Bytes& movie : variants) {
        const QString path = write("variant.swf", movie);
        try {
            control.put(DispId::Movie, path);
        } catch (const host::RuntimeError& e) {
            EXPECT_TRUE(e.description().contains("variant.swf")) << e.description().toStdString();
            continue;
        }
        ++opened;
        for (int i = 0; i < 8; ++i) advance(control, 50ms);
        control.call(DispId::Back);
        control.grab();
    }
    EXPECT_GT(opened, 0);
}

}  // namespace
