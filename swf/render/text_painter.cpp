#include "swf/render/text_painter.h"

#include <QTextLayout>
#include <algorithm>

namespace swf::render {
namespace {

QColor mapped(QRgb color, const ColorMap& map) {
    return QColor::fromRgba(map ? map(color) : color);
}

// Glyphs of a device font's text with their baseline at y = 0.
QList<QGlyphRun> shapeDeviceText(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setNumColumns(static_cast<int>(text.size()));
        line.setPosition(QPointF(0, -line.ascent()));
    }
    layout.endLayout();
    return layout.glyphRuns();
}

QRectF underlineRect(const TextPiece& piece) {
    double size = std::max(0.0, piece.style.size);
    double thickness = std::max(size / 20, 10.0);
    return QRectF(piece.origin.x(), piece.origin.y() + size / 10, piece.width, thickness);
}

}  // namespace

void paintTextPiece(QPainter& painter, const TextPiece& piece, const ColorMap& map) {
    QColor color = mapped(piece.style.color, map);
    if (color.alpha() == 0) return;
    if (piece.font) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        const QTransform base = painter.worldTransform();
        const std::size_t n = std::min(piece.glyphs.size(), piece.glyphX.size());
        for (std::size_t i = 0; i < n; ++i) {
            const QPainterPath& outline = piece.font->outline(piece.glyphs[i]);
            if (outline.isEmpty()) continue;
            QTransform glyph(piece.scale, 0, 0, piece.scale, piece.origin.x() + piece.glyphX[i],
                             piece.origin.y());
            painter.setWorldTransform(glyph * base);
            painter.drawPath(outline);
        }
        painter.setWorldTransform(base);
        painter.restore();
    } else if (piece.deviceFont && !piece.text.isEmpty()) {
        painter.save();
        painter.setRenderHint(QPainter::TextAntialiasing,
                              painter.testRenderHint(QPainter::Antialiasing));
        painter.translate(piece.origin);
        painter.scale(piece.scale, piece.scale);
        painter.setPen(color);
        if (!piece.shaped) piece.shaped = shapeDeviceText(*piece.deviceFont, piece.text);
        for (const QGlyphRun& run : *piece.shaped) painter.drawGlyphRun(QPointF(0, 0), run);
        painter.restore();
    }
    if (piece.style.underline) painter.fillRect(underlineRect(piece), color);
}

QPainterPath textPieceOutline(const TextPiece& piece) {
    QPainterPath out;
    if (piece.font) {
        const std::size_t n = std::min(piece.glyphs.size(), piece.glyphX.size());
        for (std::size_t i = 0; i < n; ++i) {
            QTransform glyph(piece.scale, 0, 0, piece.scale, piece.origin.x() + piece.glyphX[i],
                             piece.origin.y());
            out.addPath(glyph.map(piece.font->outline(piece.glyphs[i])));
        }
    } else if (piece.deviceFont && !piece.text.isEmpty()) {
        QPainterPath text;
        text.addText(QPointF(0, 0), *piece.deviceFont, piece.text);
        out.addPath(QTransform(piece.scale, 0, 0, piece.scale, piece.origin.x(), piece.origin.y())
                        .map(text));
    }
    if (piece.style.underline) out.addRect(underlineRect(piece));
    return out;
}

void paintEditText(QPainter& painter, const EditTextLayout& layout, const EditTextFrame& frame,
                   const ColorMap& map) {
    const QRectF& bounds = layout.bounds;
    if (bounds.isEmpty()) return;
    painter.save();
    if (frame.background) painter.fillRect(bounds, mapped(frame.backgroundColor, map));
    if (frame.border) {
        // A hairline, one device pixel wide at any zoom, on the pixels just inside the bounds.
        painter.setPen(QPen(mapped(frame.borderColor, map), 0));
        painter.setBrush(Qt::NoBrush);
        const QTransform world = painter.worldTransform();
        if (world.type() <= QTransform::TxScale) {
            QRectF device = world.mapRect(bounds);
            painter.resetTransform();
            painter.drawRect(device.adjusted(0.5, 0.5, -0.5, -0.5));
            painter.setWorldTransform(world);
        } else {
            painter.drawRect(bounds);
        }
    }
    painter.setClipRect(bounds, Qt::IntersectClip);
    for (const TextLine& line : layout.lines)
        for (const TextPiece& piece : line.pieces) paintTextPiece(painter, piece, map);
    painter.restore();
}

}  // namespace swf::render
