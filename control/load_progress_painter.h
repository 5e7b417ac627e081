#pragma once

// What the movie control shows in place of a movie that is still loading from a web address or
// failed to load: a progress bar with the bytes received, or the failure's message. Both are
// drawn centred in whatever rectangle the control has and stay readable from tiny to full screen.

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace control {

inline constexpr QRgb kLoadBackground = 0xffffffff;
inline constexpr QRgb kLoadBarTrack = 0xffd9d9d9;
inline constexpr QRgb kLoadBarFill = 0xff2f6fbf;
inline constexpr QRgb kLoadText = 0xff202020;

// "1.5 MB of 3.0 MB" when the total is known (total >= 0), "1.5 MB received" when it is not.
QString loadProgressText(qint64 received, qint64 total);

// Where the bar goes inside area: a band centred across the middle.
QRectF loadProgressBarRect(const QRectF& area);

// Fills area and draws the bar, filled in proportion when the total is known and hatched when
// it is not, with the progress text above it when there is room.
void paintLoadProgress(QPainter& painter, const QRectF& area, qint64 received, qint64 total);

// Fills area and draws the message word-wrapped and centred, in the largest size that fits.
void paintLoadFailure(QPainter& painter, const QRectF& area, const QString& message);

}  // namespace control
