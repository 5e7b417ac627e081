#pragma once

// Styled text as edit text fields hold it: paragraphs of runs, each run with one character style.
// Sizes and distances are in twips, colours are ARGB.

#include <QRgb>
#include <QString>
#include <vector>

namespace swf::render {

enum class TextAlign { Left, Right, Center, Justify };

// The distance between tab stops of a paragraph that sets none, in twips.
inline constexpr double kTabInterval = 720;

struct TextStyle {
    QString face;       // font name as the movie gives it ("_sans", "Arial", an embedded name)
    double size = 240;  // EM height in twips
    QRgb color = 0xff000000;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool kerning = false;      // apply the font's kerning pairs
    double letterSpacing = 0;  // twips added after every character
    QString url;               // target of an enclosing link, drawn like any text
    bool operator==(const TextStyle&) const = default;
};

struct ParagraphFormat {
    TextAlign align = TextAlign::Left;
    double leftMargin = 0;   // twips, from the field's left inset
    double rightMargin = 0;  // twips, from the field's right inset
    double indent = 0;       // twips, first line only; may be negative
    double blockIndent = 0;  // twips, every line
    double leading = 0;      // twips added below each line; may be negative
    bool bullet = false;
    std::vector<double> tabStops;  // twips from the text's left edge; none: every kTabInterval
    bool operator==(const ParagraphFormat&) const = default;
};

struct TextSpan {
    QString text;
    TextStyle style;
};

struct TextParagraph {
    ParagraphFormat format;
    std::vector<TextSpan> spans;
    // Where the paragraph's text starts in the field's text, for the lines' positions.
    qsizetype sourceStart = 0;
    QString plainText() const;
};

using StyledText = std::vector<TextParagraph>;

// Plain field text split into paragraphs at CR, LF and CR LF, all in one style.
StyledText plainStyledText(const QString& text, const TextStyle& style,
                           const ParagraphFormat& format);

}  // namespace swf::render
