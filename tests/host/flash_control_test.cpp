/*
 * Drives the Flash control through its dispatch ids with small movies written to a temporary
 * folder. Putting a Movie source makes the control read the file's header, which then shows in
 * movie(), in the stage rectangle and in the painted picture. A source that can't be used raises a
 * numbered RuntimeError and leaves the control without a movie. Other puts and calls change
 * settings(), and the size properties convert between twips and pixels.
 */
#include "host/flash_control.h"
#include "host/runtime_error.h"
#include "qt_print.h"
#include "qt_test_application.h"
#include "swf_writer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

namespace {

using host::DispId;
using host::FlashControl;
using swf::testing::Bytes;
using swf::testing::Compression;
using swf::testing::MovieBuilder;

class FlashControlTest : public ::testing::Test {
  protected:
    // Widgets can't be constructed before a QApplication exists, so this must run before a test
    // makes its control.
    void SetUp() override { host::testing::ensureQtApplication(); }

    // The file object closes on return, which flushes the bytes before the control opens the path.
    // A failed open is reported but does not stop the test.
    QString write(const QString& name, const Bytes& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return f.fileName();
    }

    // The stage is given in the format's own unit of 20 to the pixel, so it reads back as 400 by
    // 200. Two showFrame calls make the frame count 2.
    static Bytes redMovie(Compression c) {
        return MovieBuilder()
            .version(6)
            .stage({0, 400 * 20, 0, 200 * 20})
            .frameRate(12.5)
            .compression(c)
            .background(200, 10, 20)
            .showFrame()
            .showFrame()
            .build();
    }

    QTemporaryDir dir;
};

TEST_F(FlashControlTest, OpensLocalMoviesAndReadsTheirHeader) {
    for (Compression c : {Compression::None, Compression::Zlib, Compression::Lzma}) {
        const QString path = write("red.swf", redMovie(c));
        // Each movie is opened both by plain path and by file: URL; settings keep the text exactly
        // as it was put, not the path derived from it.
        for (const QString& source : {path, QUrl::fromLocalFile(path).toString()}) {
            FlashControl control;
            control.put(DispId::Movie, source);
            ASSERT_TRUE(control.movie().has_value()) << source.toStdString();
            const host::MovieInfo& info = *control.movie();
            // The enum value indexes the signature letters, so this relies on None, Zlib and Lzma
            // being numbered 0, 1 and 2.
            EXPECT_EQ(info.signature, "FCZ"[static_cast<int>(c)]);
            EXPECT_NE(info.parsed, nullptr);
            EXPECT_EQ(info.version, 6);
            EXPECT_EQ(info.stage, QRectF(0, 0, 400, 200));
            EXPECT_DOUBLE_EQ(info.frameRate, 12.5);
            EXPECT_EQ(info.frameCount, 2);
            EXPECT_EQ(info.background, QColor(200, 10, 20));
            EXPECT_EQ(control.settings().movie, source);
        }
    }
}

TEST_F(FlashControlTest, PaintsTheStageInItsBackgroundFittedWhole) {
    FlashControl control;
    control.resize(300, 300);
    control.put(DispId::Movie, write("red.swf", redMovie(Compression::None)));
    // A 2:1 stage in a square control: full width, half the height, centred.
    EXPECT_EQ(control.stageRect(), QRectF(0, 75, 300, 150));
    const QImage image = control.grab().toImage();
    // The stage covers y from 75 to 225. The first two points lie inside it, the second close to
    // its upper left corner, and (150, 20) lies in the band above, which must not take the movie's
    // colour.
    EXPECT_EQ(image.pixelColor(150, 150), QColor(200, 10, 20));
    EXPECT_EQ(image.pixelColor(2, 80), QColor(200, 10, 20));
    EXPECT_NE(image.pixelColor(150, 20), QColor(200, 10, 20));
}

TEST_F(FlashControlTest, UnusableSourcesRaiseClearErrors) {
    const QString notSwf =
        write("notes.swf", Bytes{'H', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
    Bytes cut = redMovie(Compression::None);
    // Ten bytes keep the eight-byte file header and stop inside the stage rectangle, so the
    // signature is good but the header can't be completed.
    cut.resize(10);
    const QString truncated = write("cut.swf", cut);
    Bytes damaged = redMovie(Compression::Zlib);
    // The first eight bytes are stored uncompressed. Damage from index 9 on leaves a valid
    // signature, so the failure has to come from unpacking the body.
    for (std::size_t i = 9; i < damaged.size(); ++i) damaged[i] ^= 0x5A;
    const QString broken = write("broken.swf", damaged);
    struct Case {
        QString source;
        int number;
        QString mentions;
    };
    const Case cases[] = {
        {dir.filePath("missing.swf"), host::RuntimeError::kFileNotFound, "missing.swf"},
        {dir.path(), host::RuntimeError::kPathFileAccessError, "folder"},
        {notSwf, host::RuntimeError::kInvalidFileFormat, "not a Flash movie"},
        {truncated, host::RuntimeError::kInvalidFileFormat, "cut.swf"},
        {broken, host::RuntimeError::kInvalidFileFormat, "broken.swf"},
        {"http://example.org/a/b.swf", host::RuntimeError::kObjectError, "web addresses"},
        {":\\movies\\intro.sw", host::RuntimeError::kFileNotFound, ":\\movies\\intro.sw"},
    };
    for (const Case& c : cases) {
        // A new control for each source makes sure that the missing movie checked at the end is
        // the result of this case and not of an earlier one.
        FlashControl control;
        try {
            control.put(DispId::Movie, c.source);
            // Records the failure without leaving the test, so the remaining sources are still
            // tried.
            ADD_FAILURE() << "no error for " << c.source.toStdString();
        } catch (const host::RuntimeError& e) {
            EXPECT_EQ(e.number(), c.number) << c.source.toStdString();
            EXPECT_TRUE(e.description().contains(c.mentions)) << e.description().toStdString();
        }
        EXPECT_FALSE(control.movie().has_value());
    }
}

TEST_F(FlashControlTest, SettingsFollowTheCallsAndBadCallsAreRefused) {
    FlashControl control;
    EXPECT_TRUE(control.settings().loop);
    EXPECT_TRUE(control.settings().playing);
    EXPECT_EQ(control.settings().quality, "High");
    control.put(DispId::Loop, host::VariantBool::of(false));
    control.put(DispId::Playing, host::VariantBool::of(false));
    // Quality takes a number as well as a name, and settings report the name: 0 reads back as
    // "Low".
    control.put(DispId::Quality, std::int32_t{0});
    control.call(DispId::Zoom, {std::int32_t{80}});
    EXPECT_FALSE(control.settings().loop);
    EXPECT_FALSE(control.settings().playing);
    EXPECT_EQ(control.settings().quality, "Low");
    EXPECT_EQ(control.settings().zoom, 80);
    control.call(DispId::Play);
    EXPECT_TRUE(control.settings().playing);
    // Loop was accepted as a property above but can't be called as a method, and Play is the
    // reverse. A zoom that isn't a number and an id the control doesn't know fail the same way.
    EXPECT_THROW(control.call(DispId::Loop), host::RuntimeError);
    EXPECT_THROW(control.put(DispId::Play, std::int32_t{1}), host::RuntimeError);
    EXPECT_THROW(control.call(DispId::Zoom, {QString("wide")}), host::RuntimeError);
    EXPECT_THROW(control.dispatch(host::CallKind::Method, static_cast<DispId>(999), {}),
                 host::RuntimeError);
}

TEST_F(FlashControlTest, ContainerSizeIsInTwips) {
    FlashControl control;
    control.setHeight(3015);
    control.setWidth(4095.5f);
    // 3015 / 15 = 201 exactly, while 4095.5 / 15 is about 273.03 and becomes 273 pixels.
    EXPECT_EQ(control.height(), 201);
    EXPECT_EQ(control.width(), 273);
    EXPECT_EQ(control.Height(), 3015.0f);
    // The width that was set comes back unchanged; working it out again from 273 pixels would give
    // 4095.
    EXPECT_EQ(control.Width(), 4095.5f);
    EXPECT_THROW(control.setHeight(-15), host::RuntimeError);
}

}  // namespace
