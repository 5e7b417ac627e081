#include "swf/render/edit_text_layout.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

#include "swf/render/bidi_levels.h"
#include "swf/render/font_device.h"

namespace swf::render {
namespace {

// How one style is measured and drawn.
struct Face {
    const EmbeddedFont* font = nullptr;
    std::optional<QFont> qfont;
    std::optional<QFontMetricsF> metrics;
    double scale = 1;  // twips per font unit
    double ascent = 0;
    double descent = 0;
    bool drawable = false;
    bool kerning = false;
    double letterSpacing = 0;  // twips
};

class FaceCache {
  public:
    explicit FaceCache(const EditTextLayoutOptions& options) : options_(options) {}

    const Face& face(const TextStyle& style) {
        QString key = QStringLiteral("%1|%2|%3%4%5|%6")
                          .arg(style.face)
                          .arg(style.size)
                          .arg(style.bold)
                          .arg(style.italic)
                          .arg(style.kerning)
                          .arg(style.letterSpacing);
        auto it = index_.find(key);
        if (it != index_.end()) return faces_[*it];
        index_.insert(key, static_cast<int>(faces_.size()));
        faces_.push_back(make(style));
        return faces_.back();
    }

  private:
    Face make(const TextStyle& style) const {
        Face f;
        f.kerning = style.kerning;
        f.letterSpacing = style.letterSpacing;
        double size = std::max(0.0, style.size);
        if (options_.embeddedFonts) {
            f.font = options_.findFont ? options_.findFont(style) : nullptr;
            if (!f.font) return f;
            f.scale = size / f.font->emSquare();
            EmbeddedFont::Metrics m = f.font->metrics();
            f.ascent = m.ascent * f.scale;
            f.descent = m.descent * f.scale;
            f.drawable = f.font->hasOutlines();
            return f;
        }
        if (!deviceFontsAvailable()) {
            // Keep the lines' heights so that a field still has its shape.
            f.ascent = size * 0.9;
            f.descent = size * 0.2;
            return f;
        }
        f.qfont = deviceFont(style);
        f.metrics.emplace(*f.qfont);
        f.scale = size / f.qfont->pixelSize();
        f.ascent = f.metrics->ascent() * f.scale;
        f.descent = f.metrics->descent() * f.scale;
        f.drawable = size > 0;
        return f;
    }

    const EditTextLayoutOptions& options_;
    QHash<QString, int> index_;
    std::deque<Face> faces_;
};

double embeddedAdvance(const EmbeddedFont& font, QChar c, int glyph) {
    if (glyph >= 0) return font.advance(glyph);
    // A space the font left out still separates words.
    return c.isSpace() ? font.emSquare() / 4 : 0;
}

// Places characters of an embedded font from x = 0; returns the width in twips. Characters
// the font lacks take no glyph (and no room, unless they are spaces).
double placeEmbedded(const Face& face, QStringView text, std::vector<int>* glyphs,
                     std::vector<double>* glyphX) {
    const EmbeddedFont& font = *face.font;
    double x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        int g = font.glyphFor(text[i].unicode());
        if (g >= 0 && glyphs) {
            glyphs->push_back(g);
            glyphX->push_back(x);
        }
        double units = embeddedAdvance(font, text[i], g);
        if (face.kerning && i + 1 < text.size())
            units += font.kerning(text[i].unicode(), text[i + 1].unicode());
        x += units * face.scale + face.letterSpacing;
    }
    return x;
}

double measure(const Face& face, QStringView text) {
    if (face.font) return placeEmbedded(face, text, nullptr, nullptr);
    if (face.metrics) return face.metrics->horizontalAdvance(text.toString()) * face.scale;
    return 0;
}

// A run of one style inside a paragraph's text.
struct Run {
    qsizetype start;
    qsizetype end;
    const TextStyle* style;
    const Face* face;
};

// Text between two break opportunities, cut where the style changes.
struct Segment {
    qsizetype start;
    qsizetype end;
    double width = 0;         // with trailing spaces
    double visibleWidth = 0;  // without them
    bool endsWithSpace = false;
    bool measured = false;  // widths are measured once a line reaches the segment
};

// The floats beside the lines: each takes its place at the first line starting at or after its
// position and keeps the lines beside it shorter until they pass below it.
class FloatFlow {
  public:
    FloatFlow(const EditTextLayoutOptions& options, EditTextLayout& out)
        : options_(options), out_(out) {
        out_.floats.assign(options.floats.size(), QRectF());
        placed_.assign(options.floats.size(), false);
    }

    // Places the floats due at a line starting at `start` whose top is `top`; returns the room
    // they take from its left and its right.
    std::pair<double, double> at(qsizetype start, double top) {
        const QRectF& b = options_.bounds;
        for (std::size_t i = 0; i < options_.floats.size(); ++i) {
            const TextFloat& f = options_.floats[i];
            if (placed_[i] || f.position > start) continue;
            placed_[i] = true;
            const auto [left, right] = room(top);
            const double x = f.right ? b.right() - kFieldGutter - right - f.hspace - f.width
                                     : b.left() + kFieldGutter + left + f.hspace;
            out_.floats[i] = QRectF(x, top + f.vspace, f.width, f.height);
            bands_.push_back({f.right, f.width + 2 * f.hspace, top + f.height + 2 * f.vspace});
            bottom_ = std::max(bottom_, bands_.back().until);
        }
        return room(top);
    }

    // Places what is left below the text.
    void finish(double top) { at(std::numeric_limits<qsizetype>::max(), top); }
    double bottom() const { return bottom_; }

  private:
    struct Band {
        bool right;
        double width, until;
    };

    std::pair<double, double> room(double top) const {
        double left = 0, right = 0;
        for (const Band& band : bands_)
            if (band.until > top + 1e-6) (band.right ? right : left) += band.width;
        return {left, right};
    }

    const EditTextLayoutOptions& options_;
    EditTextLayout& out_;
    std::vector<bool> placed_;
    std::vector<Band> bands_;
    double bottom_ = -std::numeric_limits<double>::infinity();
};

class ParagraphLayout {
  public:
    ParagraphLayout(const TextParagraph& paragraph, const EditTextLayoutOptions& options,
                    FaceCache& faces)
        : options_(options), format_(paragraph.format), sourceStart_(paragraph.sourceStart) {
        for (const auto& span : paragraph.spans) {
            if (span.text.isEmpty()) continue;
            QString chars = span.text;
            // One star per character, however many code units it takes.
            if (options.password) chars = QString(chars.toUcs4().size(), u'*');
            qsizetype start = text_.size();
            text_ += chars;
            runs_.push_back({start, text_.size(), &span.style, &faces.face(span.style)});
        }
        emptyFace_ = &faces.face(paragraph.spans.empty() ? options.baseStyle
                                                         : paragraph.spans.front().style);
        bidi_ = bidiLevels(text_);
    }

    // Appends the paragraph's lines; the first one starts at top. Returns the next line's top.
    double layout(double top, double limitBottom, EditTextLayout& out, FloatFlow& floats) {
        const QRectF& b = options_.bounds;
        double blockLeft = b.left() + kFieldGutter + format_.leftMargin + format_.blockIndent +
                           (format_.bullet ? kBulletIndent : 0);
        double right = b.right() - kFieldGutter - format_.rightMargin;
        std::vector<Segment> segments = breakIntoSegments();
        std::size_t next = 0;
        bool first = true;
        do {
            const auto [leftRoom, rightRoom] =
                floats.at(sourceStart_ + (next < segments.size() ? segments[next].start : 0), top);
            double left = blockLeft + leftRoom + (first ? format_.indent : 0);
            double avail = std::max(0.0, right - rightRoom - left);
            std::size_t end = fillLine(segments, next, avail);
            TextLine line = makeLine(segments, next, end, top, left, avail, end == segments.size());
            if (first && format_.bullet) addBullet(line, blockLeft - kBulletIndent);
            top = line.baseline + line.descent + format_.leading;
            out.textWidth = std::max(out.textWidth, line.width + (left - b.left()) - kFieldGutter);
            out.lines.push_back(std::move(line));
            next = end;
            first = false;
        } while (next < segments.size() && top < limitBottom && out.lines.size() < kMaxFieldLines);
        return top;
    }

  private:
    // The first run that ends after `pos`. The runs follow each other in the text: a segment
    // or a line visits only the runs it meets, however many the paragraph holds.
    std::size_t firstRunAfter(qsizetype pos) const {
        const auto it = std::partition_point(runs_.begin(), runs_.end(),
                                             [pos](const Run& run) { return run.end <= pos; });
        return static_cast<std::size_t>(it - runs_.begin());
    }

    std::vector<Segment> breakIntoSegments() const {
        std::vector<Segment> segments;
        if (text_.isEmpty()) return segments;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text_);
        qsizetype start = 0;
        while (true) {
            qsizetype pos = finder.toNextBoundary();
            if (pos < 0 || pos > text_.size()) pos = text_.size();
            if (pos > start) segments.push_back(Segment{start, pos});
            start = pos;
            if (pos >= text_.size()) break;
        }
        return segments;
    }

    Segment measureSegment(qsizetype start, qsizetype end) const {
        Segment s{start, end};
        s.measured = true;
        qsizetype visibleEnd = end;
        while (visibleEnd > start && text_[visibleEnd - 1].isSpace()) --visibleEnd;
        s.endsWithSpace = visibleEnd < end;
        for (std::size_t r = firstRunAfter(start); r < runs_.size() && runs_[r].start < end; ++r) {
            const Run& run = runs_[r];
            qsizetype a = std::max(start, run.start), z = std::min(end, run.end);
            if (a >= z) continue;
            s.width += measure(*run.face, QStringView(text_).mid(a, z - a));
            qsizetype zv = std::min(z, visibleEnd);
            if (zv > a) s.visibleWidth += measure(*run.face, QStringView(text_).mid(a, zv - a));
        }
        return s;
    }

    // Splits a word too wide for any line at character boundaries, keeping at least one
    // character on each line.
    void splitWideSegment(std::vector<Segment>& segments, std::size_t i, double avail) const {
        Segment s = segments[i];
        std::vector<Segment> parts;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme,
                                   QStringView(text_).mid(s.start, s.end - s.start).toString());
        qsizetype partStart = s.start, prev = s.start;
        double width = 0;
        while (true) {
            qsizetype rel = finder.toNextBoundary();
            qsizetype pos = rel < 0 ? s.end : s.start + rel;
            if (pos <= prev) break;
            double w = measureSegment(prev, pos).width;
            if (width + w > avail && prev > partStart) {
                parts.push_back(measureSegment(partStart, prev));
                partStart = prev;
                width = 0;
            }
            width += w;
            prev = pos;
            if (pos >= s.end) break;
        }
        if (partStart < s.end) parts.push_back(measureSegment(partStart, s.end));
        segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(i));
        segments.insert(segments.begin() + static_cast<std::ptrdiff_t>(i), parts.begin(),
                        parts.end());
    }

    // Shaping text costs most of a layout: a segment is measured when a line gets to it, so
    // that a long text in a field showing a few lines costs those lines.
    void measureOnce(std::vector<Segment>& segments, std::size_t i) const {
        if (!segments[i].measured) segments[i] = measureSegment(segments[i].start, segments[i].end);
    }

    // The end of the segments that fit on a line starting at segment `from`.
    std::size_t fillLine(std::vector<Segment>& segments, std::size_t from, double avail) const {
        if (!options_.wordWrap) {
            for (std::size_t i = from; i < segments.size(); ++i) measureOnce(segments, i);
            return segments.size();
        }
        double width = 0;
        std::size_t i = from;
        while (i < segments.size()) {
            measureOnce(segments, i);
            if (width + segments[i].visibleWidth > avail) {
                if (i > from) break;
                if (segments[i].end - segments[i].start > 1) {
                    std::size_t before = segments.size();
                    splitWideSegment(segments, i, avail);
                    if (segments.size() > before) continue;
                }
            }
            width += segments[i].width;
            ++i;
        }
        return i;
    }

    TextLine makeLine(const std::vector<Segment>& segments, std::size_t from, std::size_t end,
                      double top, double left, double avail, bool lastLine) const {
        TextLine line;
        line.top = top;
        double full = 0;
        for (std::size_t i = from; i < end; ++i) {
            line.width = full + segments[i].visibleWidth;
            full += segments[i].width;
        }
        // Line height comes from the styles present on it.
        bool anyRun = false;
        if (end > from) {
            for (std::size_t r = firstRunAfter(segments[from].start);
                 r < runs_.size() && runs_[r].start < segments[end - 1].end; ++r) {
                const Run& run = runs_[r];
                line.ascent = std::max(line.ascent, run.face->ascent);
                line.descent = std::max(line.descent, run.face->descent);
                anyRun = true;
            }
        }
        if (!anyRun) {
            line.ascent = emptyFace_->ascent;
            line.descent = emptyFace_->descent;
        }
        line.baseline = top + line.ascent;

        double x = left;
        double gapExtra = 0;
        double spare = avail - line.width;
        if (spare > 0) {
            switch (format_.align) {
                case TextAlign::Left:
                    break;
                case TextAlign::Right:
                    x += spare;
                    break;
                case TextAlign::Center:
                    x += spare / 2;
                    break;
                case TextAlign::Justify: {
                    if (lastLine || !options_.wordWrap) break;
                    int gaps = 0;
                    for (std::size_t i = from; i + 1 < end; ++i) gaps += segments[i].endsWithSpace;
                    if (gaps > 0) gapExtra = spare / gaps;
                    break;
                }
            }
        }
        line.left = x;
        line.start = line.end = sourceStart_ + (end > from ? segments[from].start : 0);
        std::vector<Chunk> chunks;
        for (std::size_t i = from; i < end; ++i) {
            const Segment& s = segments[i];
            for (std::size_t r = firstRunAfter(s.start); r < runs_.size() && runs_[r].start < s.end;
                 ++r) {
                const Run& run = runs_[r];
                qsizetype a = std::max(s.start, run.start), z = std::min(s.end, run.end);
                if (a >= z) continue;
                // A tab moves the pen to the next tab stop; the text between tabs, of one
                // direction, is a piece.
                for (qsizetype p = a; p < z;) {
                    if (text_[p] == u'\t') {
                        chunks.push_back({p, p + 1, bidi_.base, x, -1});
                        line.caretX.push_back(x);
                        x = nextTab(x);
                        ++p;
                        continue;
                    }
                    qsizetype q = p;
                    while (q < z && text_[q] != u'\t' && level(q) == level(p)) ++q;
                    TextPiece piece = makePiece(run, p, q, QPointF(x, line.baseline));
                    chunks.push_back({p, q, level(p), x, -1});
                    addCarets(line.caretX, *run.face, p, q, x, piece.width);
                    x += piece.width;
                    if (run.face->drawable) {
                        chunks.back().piece = static_cast<int>(line.pieces.size());
                        line.pieces.push_back(std::move(piece));
                    }
                    p = q;
                }
            }
            if (s.endsWithSpace) x += gapExtra;
            line.end = sourceStart_ + s.end;
        }
        line.caretX.push_back(x);
        if (bidi_.mixed) reorder(line, chunks, x);
        if (gapExtra > 0) line.width = avail;
        return line;
    }

    // A stretch of a line with one direction: a piece, a tab or text no font draws.
    struct Chunk {
        qsizetype start, end;  // in the paragraph's text
        std::uint8_t level;
        double x;
        int piece;  // index in the line's pieces, -1 for none
    };

    std::uint8_t level(qsizetype i) const {
        return static_cast<std::size_t>(i) < bidi_.levels.size()
                   ? bidi_.levels[static_cast<std::size_t>(i)]
                   : bidi_.base;
    }

    // Moves the chunks of a line from their logical order into their visual order (rule L2),
    // with the characters of right-to-left chunks mirrored inside them; carets follow their
    // characters. Spaces that end the line keep the paragraph's level (rule L1).
    void reorder(TextLine& line, std::vector<Chunk>& chunks, double endX) const {
        if (chunks.empty()) return;
        for (std::size_t i = chunks.size(); i-- > 0;) {
            const Chunk& c = chunks[i];
            bool allSpace = true;
            for (qsizetype k = c.start; k < c.end && allSpace; ++k) allSpace = text_[k].isSpace();
            if (!allSpace) break;
            chunks[i].level = bidi_.base;
        }
        std::vector<std::uint8_t> levels;
        bool any = false;
        for (const Chunk& c : chunks) {
            levels.push_back(c.level);
            any = any || c.level != 0;
        }
        if (!any) return;
        std::vector<double> advance(chunks.size());
        for (std::size_t i = 0; i < chunks.size(); ++i)
            advance[i] = (i + 1 < chunks.size() ? chunks[i + 1].x : endX) - chunks[i].x;
        const qsizetype lineStart = line.start - sourceStart_;
        const std::vector<double> logical = line.caretX;
        auto caretIndex = [&](qsizetype p) { return static_cast<std::size_t>(p - lineStart); };
        double x = line.left;
        for (const std::size_t i : visualOrder(levels)) {
            const Chunk& c = chunks[i];
            const bool rtl = c.level % 2 == 1;
            // The last chunk also places the caret after the line's last character.
            const qsizetype stop = i + 1 == chunks.size() ? c.end + 1 : c.end;
            for (qsizetype p = c.start; p < stop; ++p) {
                const std::size_t k = caretIndex(p);
                if (k >= logical.size()) continue;
                const double offset = logical[k] - c.x;
                line.caretX[k] = rtl ? x + advance[i] - offset : x + offset;
            }
            if (c.piece >= 0) {
                TextPiece& piece = line.pieces[static_cast<std::size_t>(c.piece)];
                piece.origin.setX(x);
                // A device font's shaping puts right-to-left text in its order itself.
                if (rtl && piece.font) mirrorGlyphs(piece);
            }
            x += advance[i];
        }
    }

    static void mirrorGlyphs(TextPiece& piece) {
        const std::size_t n = piece.glyphX.size();
        std::vector<int> glyphs(n);
        std::vector<double> xs(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double next = i + 1 < n ? piece.glyphX[i + 1] : piece.width;
            glyphs[n - 1 - i] = piece.glyphs[i];
            xs[n - 1 - i] = piece.width - next;
        }
        piece.glyphs = std::move(glyphs);
        piece.glyphX = std::move(xs);
    }

    // The next tab stop right of x: the paragraph's own stops, then one every kTabInterval.
    double nextTab(double x) const {
        const double origin = options_.bounds.left() + kFieldGutter;
        const double at = x - origin;
        double last = 0;
        for (const double stop : format_.tabStops) {
            if (stop > at + 1e-6) return origin + stop;
            last = std::max(last, stop);
        }
        const double k = std::floor((at - last) / kTabInterval + 1e-9) + 1;
        return origin + last + k * kTabInterval;
    }

    // The caret x before each character of [a, z), spread over the piece's width.
    void addCarets(std::vector<double>& out, const Face& face, qsizetype a, qsizetype z, double x,
                   double width) const {
        std::vector<double> advances;
        advances.reserve(static_cast<std::size_t>(z - a));
        double sum = 0;
        for (qsizetype i = a; i < z; ++i) {
            const double w = std::max(0.0, measure(face, QStringView(text_).mid(i, 1)));
            advances.push_back(w);
            sum += w;
        }
        const double scale = sum > 0 ? width / sum : 0;
        const double even = z > a && sum <= 0 ? width / double(z - a) : 0;
        for (const double w : advances) {
            out.push_back(x);
            x += sum > 0 ? w * scale : even;
        }
    }

    TextPiece makePiece(const Run& run, qsizetype a, qsizetype z, QPointF origin) const {
        TextPiece piece;
        piece.style = *run.style;
        piece.origin = origin;
        piece.scale = run.face->scale;
        QStringView chars = QStringView(text_).mid(a, z - a);
        if (run.face->font) {
            piece.font = run.face->font;
            piece.width = placeEmbedded(*run.face, chars, &piece.glyphs, &piece.glyphX);
        } else {
            piece.deviceFont = run.face->qfont;
            piece.text = chars.toString();
            piece.width = measure(*run.face, chars);
        }
        return piece;
    }

    void addBullet(TextLine& line, double left) const {
        const Run* run = runs_.empty() ? nullptr : &runs_.front();
        if (!run || !run->face->drawable) return;
        TextPiece piece;
        piece.style = *run->style;
        piece.origin = QPointF(left + kBulletIndent / 4, line.baseline);
        piece.scale = run->face->scale;
        const QChar bullet(0x2022);
        if (run->face->font) {
            int g = run->face->font->glyphFor(bullet.unicode());
            if (g < 0) return;  // the movie did not embed a bullet
            piece.font = run->face->font;
            piece.glyphs = {g};
            piece.glyphX = {0};
        } else {
            piece.deviceFont = run->face->qfont;
            piece.text = bullet;
        }
        piece.width = measure(*run->face, QStringView(&bullet, 1));
        line.pieces.insert(line.pieces.begin(), std::move(piece));
    }

    const EditTextLayoutOptions& options_;
    ParagraphFormat format_;
    QString text_;
    std::vector<Run> runs_;
    const Face* emptyFace_ = nullptr;
    qsizetype sourceStart_ = 0;
    BidiLevels bidi_;
};

// A field that is not multiline shows its paragraphs run together on one line.
StyledText joinParagraphs(const StyledText& text) {
    if (text.size() <= 1) return text;
    TextParagraph joined{text.front().format, {}};
    for (const auto& p : text)
        for (const auto& s : p.spans) joined.spans.push_back(s);
    return {joined};
}

}  // namespace

EditTextLayout layoutEditText(const StyledText& text, const EditTextLayoutOptions& options) {
    EditTextLayout out;
    out.bounds = options.bounds;
    FaceCache faces(options);
    StyledText joined;
    const StyledText* paragraphs = &text;
    if (!options.multiline && text.size() > 1) {
        joined = joinParagraphs(text);
        paragraphs = &joined;
    }
    const double firstTop = options.bounds.top() + kFieldGutter;
    // Lines below the field cannot show, so layout stops there unless the field grows.
    const double limitBottom = options.autoSize || options.allLines
                                   ? std::numeric_limits<double>::infinity()
                                   : options.bounds.bottom();
    double top = firstTop;
    FloatFlow floats(options, out);
    for (const auto& paragraph : *paragraphs) {
        if (top >= limitBottom || out.lines.size() >= kMaxFieldLines) break;
        ParagraphLayout layout(paragraph, options, faces);
        top = layout.layout(top, limitBottom, out, floats);
    }
    floats.finish(top);
    if (!out.lines.empty()) {
        const TextLine& last = out.lines.back();
        out.textHeight = last.baseline + last.descent - firstTop;
    }
    if (!options.floats.empty())
        out.textHeight = std::max(out.textHeight, floats.bottom() - firstTop);
    if (options.autoSize) {
        double height = out.textHeight + 2 * kFieldGutter;
        out.bounds.setHeight(std::max(0.0, height));
        if (!options.wordWrap && !out.lines.empty()) {
            // The field fits its widest line, keeping its left edge for left-aligned text and
            // its text where alignment put it otherwise.
            double lo = out.lines.front().left, hi = lo;
            for (const TextLine& line : out.lines) {
                lo = std::min(lo, line.left);
                hi = std::max(hi, line.left + line.width);
            }
            TextAlign align =
                paragraphs->empty() ? TextAlign::Left : paragraphs->front().format.align;
            bool keepLeft = align == TextAlign::Left || align == TextAlign::Justify;
            if (options.autoSizeAnchor) {
                // The text moves with the anchored edge: laid out again from there.
                const double width = hi - lo + 2 * kFieldGutter;
                const double left = *options.autoSizeAnchor < 0 ? options.bounds.left()
                                    : *options.autoSizeAnchor > 0
                                        ? options.bounds.right() - width
                                        : options.bounds.center().x() - width / 2;
                const double shift = left + kFieldGutter - lo;
                for (TextLine& line : out.lines) {
                    line.left += shift;
                    for (double& c : line.caretX) c += shift;
                    for (TextPiece& piece : line.pieces) piece.origin.rx() += shift;
                }
                for (QRectF& f : out.floats) f.translate(shift, 0);
                out.bounds.setLeft(left);
                out.bounds.setRight(left + width);
            } else {
                out.bounds.setLeft(keepLeft ? options.bounds.left() : lo - kFieldGutter);
                out.bounds.setRight(std::max(out.bounds.left(), hi + kFieldGutter));
            }
        }
    }
    return out;
}

}  // namespace swf::render
