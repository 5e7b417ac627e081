// Writes the frame icon as PNG files for the desktop's icon theme:
//   quelmar-write-icons DIR  ->  DIR/NxN/apps/quelmar.png

#include "resources/icons.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (int size : {16, 32, 48, 64, 128}) {
        const QString folder = QString("%1x%1/apps").arg(size);
        if (!root.mkpath(folder) || !resources::frameIcon()
                                         .pixmap(size, size)
                                         .save(root.filePath(folder + "/quelmar.png"))) {
            std::fprintf(stderr, "cannot write icons under %s\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
