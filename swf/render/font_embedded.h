#pragma once

// A font embedded in a movie, as text layout and drawing use it: glyph outlines in EM units
// (y down, origin on the baseline), the code point of each glyph, and the optional layout table
// (advances, ascent, descent, leading, kerning). Outlines are built on first use and kept.

#include <QHash>
#include <QPainterPath>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace swf::render {

class EmbeddedFont {
  public:
    struct Metrics {
        double ascent = 0;  // EM units
        double descent = 0;
        double leading = 0;
    };
    using OutlineBuilder = std::function<QPainterPath(int glyph)>;

    // emSquare is 1024 for fonts of the first two kinds and 20480 for the third.
    EmbeddedFont(QString name, bool bold, bool italic, double emSquare, int glyphCount,
                 OutlineBuilder outline);

    // Code points by glyph index (from the font's code table); glyphs past its end have none.
    void setCodes(std::vector<char16_t> codes);
    // Advances by glyph index in EM units, with the vertical metrics; without them a glyph's
    // advance is taken from its outline's width.
    void setLayout(std::vector<double> advances, Metrics metrics);
    void addKerning(char16_t left, char16_t right, double adjustment);
    // A font that names its characters but holds no outlines stands for a system font.
    void setDrawsWithDeviceFont(bool device) { drawsWithDeviceFont_ = device; }

    const QString& name() const { return name_; }
    bool bold() const { return bold_; }
    bool italic() const { return italic_; }
    double emSquare() const { return emSquare_; }
    int glyphCount() const { return glyphCount_; }
    bool hasLayout() const { return hasLayout_; }
    bool hasOutlines() const { return glyphCount_ > 0 && !drawsWithDeviceFont_; }
    bool drawsWithDeviceFont() const { return drawsWithDeviceFont_; }

    // The glyph showing a character, or -1.
    int glyphFor(char32_t code) const;
    std::optional<char16_t> codeOf(int glyph) const;
    double advance(int glyph) const;  // EM units
    double kerning(char16_t left, char16_t right) const;
    // Metrics in EM units; fonts without a layout table get typical proportions.
    Metrics metrics() const;

    // The outline of a glyph in EM units, built once; an empty path for a bad index.
    const QPainterPath& outline(int glyph) const;

  private:
    QString name_;
    bool bold_;
    bool italic_;
    double emSquare_;
    int glyphCount_;
    OutlineBuilder buildOutline_;
    std::vector<char16_t> codes_;
    QHash<char16_t, int> glyphByCode_;
    std::vector<double> advances_;
    Metrics metrics_;
    bool hasLayout_ = false;
    bool drawsWithDeviceFont_ = false;
    QHash<quint32, double> kerning_;
    mutable std::vector<std::optional<QPainterPath>> outlines_;
};

}  // namespace swf::render
