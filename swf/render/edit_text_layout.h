#pragma once

// Lays out the text of an edit text field inside its bounds: paragraphs broken into lines (word
// wrap), aligned (left, right, centre, justified) between the field's inset, margins and indent,
// stacked by ascent, descent and leading. Text in embedded fonts is placed glyph by glyph from the
// font's advance table; device fonts are measured with Qt. All distances are in twips.

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QRectF>
#include <functional>
#include <optional>

#include "swf/render/font_embedded.h"
#include "swf/render/text_style.h"

namespace swf::render {

// The inset between a field's bounds and its text on every side.
inline constexpr double kFieldGutter = 40;
// How far the text of a bulleted paragraph starts right of its bullet.
inline constexpr double kBulletIndent = 360;
// Lines laid out at most; a field that grows to hold more stops there.
inline constexpr std::size_t kMaxFieldLines = 10000;

// A box the text flows around (an image of the field's HTML), at a field margin from the first
// line that starts at or after `position` (a position in the field's text).
struct TextFloat {
    qsizetype position = 0;
    double width = 0, height = 0;
    bool right = false;
    double hspace = 0, vspace = 0;  // room kept clear beside and above and below it
};

struct EditTextLayoutOptions {
    QRectF bounds;  // twips, field coordinates
    bool wordWrap = false;
    bool multiline = false;
    bool password = false;  // every character shows as '*'
    bool autoSize = false;  // the bounds grow to hold the text
    // Text shows only in embedded fonts (the field uses outlines); otherwise in device fonts.
    bool embeddedFonts = false;
    // The embedded font for a style, or null when the movie has none by that name.
    std::function<const EmbeddedFont*(const TextStyle&)> findFont;
    // The style of lines that hold no text (for their height).
    TextStyle baseStyle;
    // Lays out the lines below the bounds too (a field that scrolls), up to kMaxFieldLines.
    bool allLines = false;
    // With autoSize and no word wrap: which edge stays where it is (-1 left, 0 centre, 1 right;
    // unset: as the first paragraph is aligned).
    std::optional<int> autoSizeAnchor;
    std::vector<TextFloat> floats;
};

// Characters of one style on one line, drawn from one baseline origin.
struct TextPiece {
    TextStyle style;
    const EmbeddedFont* font = nullptr;  // null: a device font
    std::optional<QFont> deviceFont;
    QString text;  // what a device font draws
    // The device font's text shaped into glyphs, on first drawing, for every later frame.
    mutable std::optional<QList<QGlyphRun>> shaped;
    std::vector<int> glyphs;     // what an embedded font draws
    std::vector<double> glyphX;  // twips from the origin, one per glyph
    QPointF origin;              // start of the baseline, twips
    double width = 0;            // twips
    double scale = 1;            // twips per font unit (device font pixel, or embedded EM unit)
};

struct TextLine {
    double top = 0;  // twips
    double baseline = 0;
    double ascent = 0;
    double descent = 0;
    double left = 0;   // where the first piece starts
    double width = 0;  // without trailing spaces
    std::vector<TextPiece> pieces;
    // The text the line shows, as positions in the field's text (its paragraphs' sourceStart
    // on), and the x of the caret before each position and after the last (end - start + 1).
    qsizetype start = 0, end = 0;
    std::vector<double> caretX;
};

struct EditTextLayout {
    QRectF bounds;  // after auto-sizing
    std::vector<TextLine> lines;
    double textWidth = 0;        // widest line
    double textHeight = 0;       // from the first line's top to the last line's bottom
    std::vector<QRectF> floats;  // where each of the options' floats sits
};

EditTextLayout layoutEditText(const StyledText& text, const EditTextLayoutOptions& options);

}  // namespace swf::render
