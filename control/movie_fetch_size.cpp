#include "control/movie_fetch_size.h"

namespace control {

QString byteSizeText(qint64 bytes) {
    if (bytes < 1024)
        return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes);
    int unit = -1;
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    // One decimal below 100 keeps the figure short while a download is still small.
    return QStringLiteral("%1 %2")
        .arg(value < 100.0 ? QString::number(value, 'f', 1) : QString::number(value, 'f', 0))
        .arg(QLatin1String(kUnits[unit]));
}

}  // namespace control
