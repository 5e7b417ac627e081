/*
 * Builds small SWF movies in memory and writes them into the test's temporary folder. Positions
 * are given in twips, twenty to a pixel.
 */
#include "control_fixture.h"

#include "timeline_tags.h"

#include <QFile>

namespace control::testing {

using namespace swf::testing;

namespace {
constexpr std::uint16_t kSquare = 1;

MovieBuilder squareMovieStart(double fps) {
    MovieBuilder movie;
    movie.version(8).frameRate(fps).background(0, 0, 255);
    return movie;
}
}  // namespace

Bytes movingSquareMovie(int frames, double fps) {
    MovieBuilder movie = squareMovieStart(fps);
    addFrame(movie, {rectShapeTag(kSquare, 100 * 20, 100 * 20, Color{255, 0, 0}),
                     placeTag(1, kSquare, 50 * 20, 150 * 20)});
    // Each frame sets an absolute position: frame 3 puts the square at x = 50 + 10 * 2 = 70
    // pixels, or 1400 twips.
    for (int frame = 2; frame <= frames; ++frame)
        addFrame(movie, {moveTag(1, (50 + 10 * (frame - 1)) * 20, 150 * 20)});
    return movie.build();
}

Bytes stillMovie() {
    return movingSquareMovie(1);
}

QByteArray toByteArray(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

QString ControlTest::write(const QString& name, const Bytes& bytes) {
    return write(name, toByteArray(bytes));
}

QString ControlTest::write(const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    // EXPECT is used because ASSERT cannot return from a function with a result. The file closes
    // on return, so callers get a complete file.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
    f.write(bytes);
    return f.fileName();
}

}  // namespace control::testing
