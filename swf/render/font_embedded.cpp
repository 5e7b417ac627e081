#include "swf/render/font_embedded.h"

#include <utility>

namespace swf::render {

EmbeddedFont::EmbeddedFont(QString name, bool bold, bool italic, double emSquare, int glyphCount,
                           OutlineBuilder outline)
    : name_(std::move(name)),
      bold_(bold),
      italic_(italic),
      emSquare_(emSquare > 0 ? emSquare : 1024),
      glyphCount_(glyphCount > 0 ? glyphCount : 0),
      buildOutline_(std::move(outline)),
      outlines_(static_cast<std::size_t>(glyphCount_)) {}

void EmbeddedFont::setCodes(std::vector<char16_t> codes) {
    codes_ = std::move(codes);
    glyphByCode_.clear();
    for (std::size_t i = 0; i < codes_.size(); ++i) {
        // The first glyph of a code wins, as a font's table should hold each code once.
        if (!glyphByCode_.contains(codes_[i])) glyphByCode_.insert(codes_[i], static_cast<int>(i));
    }
}

void EmbeddedFont::setLayout(std::vector<double> advances, Metrics metrics) {
    advances_ = std::move(advances);
    metrics_ = metrics;
    hasLayout_ = true;
}

void EmbeddedFont::addKerning(char16_t left, char16_t right, double adjustment) {
    kerning_.insert((quint32(left) << 16) | right, adjustment);
}

int EmbeddedFont::glyphFor(char32_t code) const {
    if (code > 0xffff) return -1;
    return glyphByCode_.value(static_cast<char16_t>(code), -1);
}

std::optional<char16_t> EmbeddedFont::codeOf(int glyph) const {
    if (glyph < 0 || static_cast<std::size_t>(glyph) >= codes_.size()) return std::nullopt;
    return codes_[static_cast<std::size_t>(glyph)];
}

double EmbeddedFont::advance(int glyph) const {
    if (glyph < 0 || glyph >= glyphCount_) return 0;
    if (hasLayout_ && static_cast<std::size_t>(glyph) < advances_.size())
        return advances_[static_cast<std::size_t>(glyph)];
    QRectF box = outline(glyph).boundingRect();
    return box.isEmpty() ? emSquare_ / 4 : box.right() + emSquare_ / 20;
}

double EmbeddedFont::kerning(char16_t left, char16_t right) const {
    if (kerning_.isEmpty()) return 0;
    return kerning_.value((quint32(left) << 16) | right, 0.0);
}

EmbeddedFont::Metrics EmbeddedFont::metrics() const {
    if (hasLayout_ && metrics_.ascent + metrics_.descent > 0) return metrics_;
    return {emSquare_ * 0.8, emSquare_ * 0.2, 0};
}

const QPainterPath& EmbeddedFont::outline(int glyph) const {
    static const QPainterPath empty;
    if (glyph < 0 || glyph >= glyphCount_) return empty;
    auto& slot = outlines_[static_cast<std::size_t>(glyph)];
    if (!slot) {
        slot = buildOutline_ ? buildOutline_(glyph) : QPainterPath();
    }
    return *slot;
}

}  // namespace swf::render
