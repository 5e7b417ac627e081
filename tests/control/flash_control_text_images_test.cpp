// Images of a text field's HTML that load from files, in a real movie control: a tag without
// a size takes the size of the picture or movie that arrives, and the field lays its text out
// again beside it. The field shows the embedded font "Squares" (a 'W' is a square of 15.6
// pixels at 20 pixels) in red, at 10, 10 with the usual 2 pixel gutter. The images come from
// files beside the movie, or from a real HTTP server on 127.0.0.1.

#include "as_compiler.h"
#include "control/flash_control.h"
#include "control_fixture.h"
#include "qt_http_test_server.h"
#include "swf/player/movie_clip.h"
#include "swf/player/player.h"
#include "swf/player/text_field.h"
#include "text_writer.h"
#include "timeline_tags.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

namespace {

using control::FlashControl;
using host::testing::HttpRoute;
using namespace swf::testing;
using namespace std::chrono_literals;

const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 255, 0), kWhite(255, 255, 255);

// A 200 x 100 white stage whose field shows the image `src` before a W.
Bytes fieldMovie(const std::string& src) {
    MovieBuilder m;
    m.version(8).stage({0, 200 * 20, 0, 100 * 20}).frameRate(24).background(255, 255, 255);
    addFrame(
        m,
        {Tag{kDefineFont2, defineFont2Body(squaresFont())},
         actionTag(compileActions("createTextField('t', 5, 10, 10, 150, 60); t.embedFonts = true;"
                                  "t.html = true; t.multiline = true; t.wordWrap = true;"
                                  "t.htmlText = '<img src=\"" +
                                  src +
                                  "\" id=\"p\" hspace=\"0\" vspace=\"0\"><font face=\"Squares\" "
                                  "size=\"20\" color=\"#FF0000\">W</font>'; stop();"))});
    return m.build();
}

QByteArray pngBytes(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// A movie of a green 30 x 20 pixel shape at its corner.
QByteArray shapeMovie() {
    MovieBuilder m;
    m.version(8).stage({0, 100 * 20, 0, 100 * 20});
    addFrame(m, {rectShapeTag(1, 600, 400, Color{0, 255, 0}), placeTag(1, 1)});
    return control::testing::toByteArray(m.build());
}

struct Pixel {
    int x, y;
    QColor color;
};

struct LoadCase {
    const char* name;
    const char* file;
    QByteArray (*bytes)();
    double width, height;  // pixels the image shows at
    std::vector<Pixel> pixels;
    bool overHttp = false;  // the movie and its image served by a real HTTP server, slowly
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

class FlashControlTextImages : public control::testing::ControlTest,
                               public ::testing::WithParamInterface<LoadCase> {};

TEST_P(FlashControlTextImages, TheTextFlowsBesideWhatArrives) {
    const LoadCase& c = GetParam();
    host::testing::QtHttpTestServer server;
    FlashControl control;
    useTestClock(control);
    control.resize(200, 100);
    if (c.overHttp) {
        server.serve("/field.swf",
                     HttpRoute().withBody(control::testing::toByteArray(fieldMovie(c.file))));
        server.serve(QByteArray("/") + c.file, HttpRoute().withBody(c.bytes()).inPieces(16, 30ms));
        control.put(control::DispId::Movie, server.url("/field.swf").toString());
        ASSERT_TRUE(QTest::qWaitFor([&] { return control.player() != nullptr; }, 10000));
    } else {
        write(c.file, c.bytes());
        control.put(control::DispId::Movie, write("field.swf", fieldMovie(c.file)));
    }
    ASSERT_NE(control.player(), nullptr);
    swf::DisplayObject* field = control.player()->root().childByName("t", true);
    ASSERT_NE(field, nullptr);
    const swf::TextField& text = *field->textField();
    // Before the file comes the image takes no room: the W stands at the field's margin (its
    // left edge and gutter: 12 pixels in the field's twips, which are its parent's).
    constexpr double kMargin = 12 * 20;
    ASSERT_FALSE(text.metrics().lines.empty());
    EXPECT_NEAR(text.metrics().lines[0].caretX[0], kMargin, 1);

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            advance(control, 40ms);
            return text.imageSize(0).first > 0;
        },
        10000));
    advance(control, 40ms);
    EXPECT_EQ(text.imageSize(0), std::make_pair(c.width * 20, c.height * 20));
    EXPECT_NEAR(text.metrics().lines[0].caretX[0], kMargin + c.width * 20, 1);
    const QImage picture = control.grab().toImage();
    for (const Pixel& p : c.pixels)
        EXPECT_EQ(QColor(picture.pixel(p.x, p.y)), p.color)
            << "at " << p.x << "," << p.y << ": "
            << QColor(picture.pixel(p.x, p.y)).name().toStdString() << " wanted "
            << p.color.name().toStdString();
}

const LoadCase kLoadCases[] = {
    // A 40 x 30 picture at 12..52, 12..42; the W from 52.
    {"Picture",
     "pic.png",
     [] { return pngBytes(40, 30, QColor(0, 0, 255)); },
     40,
     30,
     {{20, 20, kBlue}, {50, 40, kBlue}, {60, 19, kRed}, {20, 46, kWhite}}},
    // A movie's shapes, 30 x 20 at 12..42, 12..32; the W from 42.
    {"Movie",
     "guest.swf",
     shapeMovie,
     30,
     20,
     {{20, 20, kGreen}, {40, 30, kGreen}, {50, 19, kRed}, {20, 36, kWhite}}},
    // The picture arriving slowly from the web.
    {"PictureOverHttp",
     "pic.png",
     [] { return pngBytes(40, 30, QColor(0, 0, 255)); },
     40,
     30,
     {{20, 20, kBlue}, {50, 40, kBlue}, {60, 19, kRed}, {20, 46, kWhite}},
     true},
};

INSTANTIATE_TEST_SUITE_P(Cases, FlashControlTextImages, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
