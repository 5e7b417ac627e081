#pragma once

// A notice about the movie (its scripts were stopped, it needs ActionScript 3) drawn over the
// movie as a band along the bottom of the control, so that the movie stays in view above it.

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace control {

inline constexpr QRgb kNoticeBand = 0xe0202020;
inline constexpr QRgb kNoticeText = 0xffffffff;

// Where the band goes in area: across the bottom, tall enough for the wrapped text.
QRectF movieNoticeRect(QPainter& painter, const QRectF& area, const QString& message);
void paintMovieNotice(QPainter& painter, const QRectF& area, const QString& message);

}  // namespace control
