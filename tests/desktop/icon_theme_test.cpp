// The icon theme's files: every size a desktop asks for, and the scalable drawing, for the
// program and for the movie file type.

#include "desktop_test_support.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "qt_test_application.h"

namespace desktoptest {
namespace {

struct ThemeIcon {
    const char* context;
    const char* name;
};

// The program's icon is the desktop entry's Icon; a file type's icon is named after the type,
// with the older type name too for desktops whose database still calls .swf files that.
const ThemeIcon kIcons[] = {
    {"apps", "quelmar"},
    {"mimetypes", "application-vnd.adobe.flash.movie"},
    {"mimetypes", "application-x-shockwave-flash"},
};
const int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

void expectDrawnIcon(const QImage& image, const QString& what) {
    const int s = image.width();
    EXPECT_GT(image.pixelColor(s / 2, s / 2).alpha(), 200) << what.toStdString();
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << what.toStdString() << ": corner is clear";
}

TEST(IconTheme, EverySizeIsAPictureOfThatSize) {
    host::testing::ensureQtApplication();
    for (const ThemeIcon& icon : kIcons) {
        QImage largest;
        for (int size : kSizes) {
            const QString path = QString("%1/icons/hicolor/%2x%2/%3/%4.png")
                                     .arg(shareDir())
                                     .arg(size)
                                     .arg(icon.context, icon.name);
            const QImage image(path);
            ASSERT_FALSE(image.isNull()) << path.toStdString();
            EXPECT_EQ(image.size(), QSize(size, size)) << path.toStdString();
            EXPECT_TRUE(image.hasAlphaChannel()) << path.toStdString();
            expectDrawnIcon(image, path);
            largest = image;
        }
        // Drawn at each size, not scaled from one picture: the 256 one is sharp.
        EXPECT_EQ(largest.pixelColor(128, 128).alpha(), 255) << icon.name;
    }
}

TEST(IconTheme, TheScalableDrawingMatchesThePictures) {
    host::testing::ensureQtApplication();
    for (const ThemeIcon& icon : kIcons) {
        const QString base = shareDir() + "/icons/hicolor/";
        QSvgRenderer svg(base + "scalable/" + icon.context + "/" + icon.name + ".svg");
        ASSERT_TRUE(svg.isValid()) << icon.name;
        QImage drawn(64, 64, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            QPainter p(&drawn);
            svg.render(&p);
        }
        expectDrawnIcon(drawn, icon.name);
        const QImage png = QImage(base + "64x64/" + icon.context + "/" + icon.name + ".png")
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The same drawing: colours agree wherever the picture is solid, away from the edges.
        int compared = 0;
        for (int y = 4; y < 60; y += 3)
            for (int x = 4; x < 60; x += 3) {
                if (png.pixelColor(x, y).alpha() < 255 || drawn.pixelColor(x, y).alpha() < 255)
                    continue;
                const QColor a = png.pixelColor(x, y), b = drawn.pixelColor(x, y);
                if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                        std::abs(a.blue() - b.blue()) <
                    60)
                    ++compared;
                else
                    ADD_FAILURE() << icon.name << " differs at " << x << "," << y;
            }
        EXPECT_GT(compared, 100) << icon.name;
    }
}

}  // namespace
}  // namespace desktoptest
