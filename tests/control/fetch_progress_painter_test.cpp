/*
 * Paints the load progress and failure displays into an image filled with a known green, then
 * judges them by their pixels. paintInto() makes the picture, and pixelsWhere() with a colour test
 * finds where text or any paint landed. Bar colours are compared exactly, while text is recognised
 * by being dark and nearly grey. The wording of sizes is checked separately, as plain strings.
 */
#include "control/load_progress_painter.h"
#include "control/movie_fetch_size.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>

#include "qt_test_application.h"

namespace control::testing {
namespace {

constexpr QRgb kOutside = 0xff00ff00;  // what surrounds the area in the test image

QImage paintInto(QSize canvas, const std::function<void(QPainter&)>& draw) {
    // Drawing text needs a Qt application for its fonts, so one is made sure of before any
    // painting.
    host::testing::ensureQtApplication();
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(kOutside);
    QPainter painter(&image);
    draw(painter);
    return image;
}

// Text is dark grey on white, anti-aliased; the bar's blue and the green surround are not.
bool isText(QRgb pixel) {
    // Darkness alone is not enough: qGray() of the green surround is 127, just under the limit.
    // The channel comparisons reject it, as its green and blue differ by 255.
    return qGray(pixel) < 128 && std::abs(qRed(pixel) - qBlue(pixel)) < 24 &&
           std::abs(qGreen(pixel) - qBlue(pixel)) < 24;
}

// Bounding box of the pixels that satisfy the test; empty when there are none.
QRect pixelsWhere(const QImage& image, const std::function<bool(QRgb)>& test) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

TEST(LoadProgressPainter, BarFillFollowsTheShareReceived) {
    const QRectF area(0, 0, 400, 300);
    const QRectF bar = loadProgressBarRect(area);
    struct Case {
        qint64 received, total;
        double share;
    };
    // The last case has received more than the total, and its bar must stop at full width.
    for (Case c : {Case{0, 1000, 0.0}, Case{250, 1000, 0.25}, Case{999, 1000, 0.999},
                   Case{1000, 1000, 1.0}, Case{5000, 1000, 1.0}}) {
        QImage image = paintInto(area.size().toSize(), [&](QPainter& p) {
            paintLoadProgress(p, area, c.received, c.total);
        });
        const int row = static_cast<int>(bar.center().y());
        int filled = 0;
        // Each comparison adds 0 or 1, so this counts the filled pixels along the bar's middle
        // row. The tolerance of 1.5 below allows for a fill that ends partway through a pixel.
        for (int x = 0; x < image.width(); ++x) filled += image.pixel(x, row) == kLoadBarFill;
        EXPECT_NEAR(filled, bar.width() * c.share, 1.5) << c.received << "/" << c.total;
        // At 999 of 1000 the unfilled rest is a thousandth of the bar, less than half a pixel
        // here, so the last pixel must no longer show the plain track colour.
        EXPECT_EQ(image.pixel(static_cast<int>(bar.right()) - 1, row) == kLoadBarTrack,
                  c.share < 0.99);
    }
}

TEST(LoadProgressPainter, UnknownTotalIsHatchedAndTextSaysWhatArrived) {
    const QRectF area(0, 0, 500, 300);
    const QRectF bar = loadProgressBarRect(area);
    // A total of -1 stands for an unknown size. No share can be shown then, so both colours must
    // appear in the bar, with more track than fill.
    QImage image = paintInto(area.size().toSize(),
                             [&](QPainter& p) { paintLoadProgress(p, area, 123456, -1); });
    int fill = 0, track = 0;
    for (int y = static_cast<int>(bar.top()); y < bar.bottom(); ++y)
        for (int x = static_cast<int>(bar.left()); x < bar.right(); ++x) {
            fill += image.pixel(x, y) == kLoadBarFill;
            track += image.pixel(x, y) == kLoadBarTrack;
        }
    EXPECT_GT(fill, 0);
    EXPECT_GT(track, fill);

    QRect text = pixelsWhere(image, isText);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_LT(text.bottom(), bar.top()) << "the text sits above the bar";
    EXPECT_GE(text.height(), 8) << "legible";
    // Units step by 1024: 123456 / 1024 is 120.56, shown as 121 KB, while 1536 / 1024 keeps its
    // decimal as 1.5 KB.
    EXPECT_EQ(loadProgressText(123456, -1).toStdString(), "Loading: 121 KB received");
    EXPECT_EQ(loadProgressText(1536, 3 << 20).toStdString(), "Loading: 1.5 KB of 3.0 MB");
}

TEST(LoadProgressPainter, DrawsOnlyInsideItsAreaAtAnySize) {
    const QString message =
        "The connection to 127.0.0.1:8080 was cut after 10.0 KB of 19.5 KB, and this sentence "
        "goes on to be long enough to need wrapping.";
    struct Case {
        QRectF area;
        bool textExpected;
    };
    for (Case c : {Case{{40, 30, 600, 400}, true}, Case{{10, 10, 160, 120}, true},
                   Case{{5, 5, 2000, 40}, true}, Case{{20, 20, 12, 9}, false},
                   Case{{30, 30, 0, 0}, false}}) {
        SCOPED_TRACE(::testing::PrintToString(c.area.width()) + "x" +
                     ::testing::PrintToString(c.area.height()));
        for (int which = 0; which < 2; ++which) {
            // The canvas is larger than the biggest areas, which reach x = 2005 and y = 430, so
            // paint spilling past an edge still lands on the image and is found.
            QImage image = paintInto(QSize(2100, 500), [&](QPainter& p) {
                if (which == 0)
                    paintLoadProgress(p, c.area, 10, 100);
                else
                    paintLoadFailure(p, c.area, message);
            });
            QRect painted = pixelsWhere(image, [](QRgb px) { return px != kOutside; });
            if (!c.area.isEmpty()) {
                // QRect::contains() is false for a null rectangle, so this also demands that
                // something was painted, even in the 12 x 9 area. An empty area therefore needs
                // its own branch.
                EXPECT_TRUE(c.area.toAlignedRect().contains(painted)) << which;
            } else {
                EXPECT_TRUE(painted.isEmpty()) << which;
            }
            // False only means that text is not required; the tiny area may hold some or none.
            if (c.textExpected) {
                EXPECT_FALSE(pixelsWhere(image, isText).isEmpty()) << which;
            }
        }
    }
}

TEST(LoadProgressPainter, FailureMessageShrinksToFitButStaysReadable) {
    const QString shortMessage = "Not found.";
    const QString longMessage = QString("The server answered \"404 Not Found\" for ").repeated(4);
    const QRectF area(0, 0, 320, 200);
    auto textBox = [&](const QString& message) {
        return pixelsWhere(paintInto(area.size().toSize(),
                                     [&](QPainter& p) { paintLoadFailure(p, area, message); }),
                           isText);
    };
    QRect small = textBox(shortMessage);
    QRect large = textBox(longMessage);
    ASSERT_FALSE(small.isEmpty());
    ASSERT_FALSE(large.isEmpty());
    // Centred, and the long message wraps onto several lines within the width.
    EXPECT_NEAR(small.center().x(), area.center().x(), 3);
    EXPECT_NEAR(small.center().y(), area.center().y(), 4);
    // More than twice the height of the one-line message shows that the long one was broken into
    // lines.
    EXPECT_GT(large.height(), 2 * small.height());
    EXPECT_LE(large.width(), area.width());
}

TEST(ByteSizeText, ReadsLikeAPerson) {
    struct Case {
        qint64 bytes;
        const char* text;
    };
    // The cases sit around the unit steps: 1023 still reads in bytes, and 10000 / 1024 = 9.77 is
    // rounded to 9.8 KB. The qint64 in the terabyte case is needed because 3 << 40 does not fit an
    // int.
    for (Case c : {Case{0, "0 bytes"}, Case{1, "1 byte"}, Case{1023, "1023 bytes"},
                   Case{1536, "1.5 KB"}, Case{10000, "9.8 KB"}, Case{150 * 1024, "150 KB"},
                   Case{qint64{512} << 20, "512 MB"}, Case{qint64{3} << 40, "3.0 TB"}}) {
        EXPECT_EQ(byteSizeText(c.bytes).toStdString(), c.text) << c.bytes;
    }
}

}  // namespace
}  // namespace control::testing
