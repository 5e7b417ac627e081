#include "desktop_test_support.h"

#include <QFile>

namespace desktoptest {

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QMap<QString, QString> readKeyFileGroup(const QString& path, const QString& group) {
    QMap<QString, QString> keys;
    bool inGroup = false;
    for (const QString& line : QString::fromUtf8(readFile(path)).split('\n')) {
        if (line.startsWith('[')) {
            inGroup = line == "[" + group + "]";
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!inGroup || line.startsWith('#') || eq < 0) continue;
        keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return keys;
}

QStringList listValue(const QString& value) {
    QStringList items = value.split(';');
    items.removeAll(QString());
    return items;
}

}  // namespace desktoptest
