// Writes the program's and the movie file type's icons for the desktop's hicolor icon theme:
//   quelmar-write-icons DIR  ->  DIR/NxN/{apps,mimetypes}/NAME.png and DIR/scalable/.../NAME.svg
// The files are drawn from the same code as the window icons, so the two never drift apart.

#include "resources/icons.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

namespace {

using Drawing = void (*)(QPainter&);

struct ThemeIcon {
    const char* context;  // the theme's folder for the kind of icon
    const char* name;
    Drawing draw;
};

// The movie type has two names: the current one and the older one that many desktops' MIME
// databases still give as the type of .swf files.
const ThemeIcon kThemeIcons[] = {
    {"apps", "quelmar", resources::drawFrameIcon},
    {"mimetypes", "application-vnd.adobe.flash.movie", resources::drawMovieIcon},
    {"mimetypes", "application-x-shockwave-flash", resources::drawMovieIcon},
};

bool writePng(const QString& path, int size, Drawing draw) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 32.0, size / 32.0);
        draw(p);
    }
    return image.save(path, "PNG");
}

bool writeSvg(const QString& path, const char* name, Drawing draw) {
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(32, 32));
    svg.setViewBox(QRect(0, 0, 32, 32));
    svg.setTitle(QString::fromLatin1(name));
    svg.setDescription(QStringLiteral("Quelmar icon"));
    QPainter p;
    if (!p.begin(&svg)) return false;
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return p.end();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (const ThemeIcon& icon : kThemeIcons) {
        const QString name = QString::fromLatin1(icon.name);
        bool ok = true;
        for (int size : resources::kIconSizes) {
            const QString folder = QString("%1x%1/%2").arg(size).arg(icon.context);
            ok = ok && root.mkpath(folder) &&
                 writePng(root.filePath(folder + "/" + name + ".png"), size, icon.draw);
        }
        const QString scalable = QString("scalable/%1").arg(icon.context);
        ok = ok && root.mkpath(scalable) &&
             writeSvg(root.filePath(scalable + "/" + name + ".svg"), icon.name, icon.draw);
        if (!ok) {
            std::fprintf(stderr, "quelmar-write-icons: cannot write %s under %s\n", icon.name,
                         argv[1]);
            return 1;
        }
    }
    return 0;
}
