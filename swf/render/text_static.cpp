#include "swf/render/text_static.h"

#include "swf/render/font_device.h"
#include "swf/render/text_painter.h"

namespace swf::render {
namespace {

QRgb toQRgb(const Rgba& c) {
    return qRgba(c.r, c.g, c.b, c.a);
}

// Fonts without outlines name their characters instead; each glyph is drawn on its own at its
// pen position in the system font standing in for the named one.
void addDeviceGlyphs(const EmbeddedFont& font, const TextRecord& record, TextStyle style, double x,
                     double y, StaticText& out) {
    if (!deviceFontsAvailable()) {
        out.undrawnGlyphs += static_cast<int>(record.glyphs.size());
        return;
    }
    style.face = font.name();
    style.bold = font.bold();
    style.italic = font.italic();
    QFont qfont = deviceFont(style);
    const double scale = style.size / qfont.pixelSize();
    for (const auto& entry : record.glyphs) {
        auto code = font.codeOf(static_cast<int>(std::min<std::uint32_t>(entry.index, INT32_MAX)));
        if (code && *code > u' ') {
            TextPiece piece;
            piece.style = style;
            piece.deviceFont = qfont;
            piece.text = QChar(*code);
            piece.origin = QPointF(x, y);
            piece.scale = scale;
            out.pieces.push_back(std::move(piece));
        }
        x += entry.advance;
    }
}

}  // namespace

StaticText prepareStaticText(const TextDefinition& text, FontLibrary& fonts) {
    StaticText out;
    out.matrix = toQTransform(text.matrix);
    const EmbeddedFont* font = nullptr;
    bool fontNamed = false;
    TextStyle style;
    style.size = 0;
    style.color = 0xff000000;
    double x = 0, y = 0;
    for (const TextRecord& record : text.records) {
        if (record.fontId) {
            font = fonts.font(*record.fontId);
            fontNamed = true;
            if (!font) ++out.missingFonts;
        }
        if (record.height) style.size = *record.height;
        if (record.color) style.color = toQRgb(*record.color);
        if (record.xOffset) x = *record.xOffset;
        if (record.yOffset) y = *record.yOffset;
        if (!font) {
            if (!fontNamed && !record.glyphs.empty()) ++out.missingFonts;
            for (const auto& entry : record.glyphs) x += entry.advance;
            continue;
        }
        if (font->drawsWithDeviceFont()) {
            addDeviceGlyphs(*font, record, style, x, y, out);
            for (const auto& entry : record.glyphs) x += entry.advance;
            continue;
        }
        TextPiece piece;
        piece.style = style;
        piece.font = font;
        piece.origin = QPointF(x, y);
        piece.scale = style.size / font->emSquare();
        double pen = 0;
        for (const auto& entry : record.glyphs) {
            if (entry.index < static_cast<std::uint32_t>(font->glyphCount())) {
                piece.glyphs.push_back(static_cast<int>(entry.index));
                piece.glyphX.push_back(pen);
            }
            pen += entry.advance;
        }
        piece.width = pen;
        x += pen;
        if (!piece.glyphs.empty()) out.pieces.push_back(std::move(piece));
    }
    return out;
}

void paintStaticText(QPainter& painter, const StaticText& text, const PaintContext& context) {
    if (text.pieces.empty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, antialiased(context.quality));
    painter.setTransform(text.matrix, true);
    ColorMap map;
    if (!context.colorTransform.isIdentity())
        map = [&](QRgb c) { return context.colorTransform.applyStraight(c); };
    for (const TextPiece& piece : text.pieces) paintTextPiece(painter, piece, map);
    painter.restore();
}

}  // namespace swf::render
