#include "swf/render/edit_text_instance.h"

#include <map>

#include "swf/format/movie.h"
#include "swf/player/display_list.h"
#include "swf/player/movie_clip.h"
#include "swf/render/font_device.h"

namespace swf::render {

namespace {

TextStyle styleOf(const TextFormat& f) {
    TextStyle s;
    s.face = QString::fromStdString(f.font);
    s.size = f.size;
    s.color = 0xff000000u | (f.color & 0xffffff);
    s.bold = f.bold;
    s.italic = f.italic;
    s.underline = f.underline;
    s.kerning = f.kerning;
    s.letterSpacing = f.letterSpacing;
    s.url = QString::fromStdString(f.url);
    return s;
}

ParagraphFormat paragraphOf(const TextFormat& f) {
    ParagraphFormat p;
    p.align = textAlignOf(f.align);
    p.leftMargin = f.leftMargin;
    p.rightMargin = f.rightMargin;
    p.indent = f.indent;
    p.blockIndent = f.blockIndent;
    p.leading = f.leading;
    p.bullet = f.bullet;
    p.tabStops = f.tabStops;
    return p;
}

QString qstringOf(std::u16string_view s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

}  // namespace

StyledText textFieldContent(const TextField& field) {
    const std::u16string& text = field.text();
    const auto& runs = field.runs();
    const bool multiline = field.settings().multiline;
    StyledText out;
    std::size_t at = 0, run = 0;
    do {
        std::size_t end = multiline ? text.find(u'\r', at) : std::u16string::npos;
        if (end == std::u16string::npos) end = text.size();
        TextParagraph p;
        p.format = paragraphOf(field.formatAt(at));
        p.sourceStart = static_cast<qsizetype>(at);
        for (std::size_t i = at; i < end;) {
            while (run < runs.size() && runs[run].end <= i) ++run;
            const std::size_t stop = run < runs.size() ? std::min(runs[run].end, end) : end;
            QString chunk = qstringOf(std::u16string_view(text).substr(i, stop - i));
            // A single-line field runs its paragraphs together; a break takes no room there.
            if (!multiline) chunk.replace(u'\r', QChar(0x200b));
            p.spans.push_back({chunk, styleOf(field.formatAt(i))});
            i = std::max(stop, i + 1);
        }
        out.push_back(std::move(p));
        at = end + 1;
    } while (at <= text.size());
    return out;
}

EditTextDisplay prepareTextField(const TextField& field, FontLibrary& fonts) {
    const TextFieldSettings& s = field.settings();
    const auto fontId = field.definitionFont();
    const EmbeddedFont* fieldFont = fontId ? fonts.font(*fontId) : nullptr;
    const TextStyle base = styleOf(field.newTextFormat());

    EditTextLayoutOptions options;
    const Rect& b = field.setBounds();
    options.bounds = QRectF(b.xMin, b.yMin, b.width(), b.height());
    options.wordWrap = s.wordWrap;
    options.multiline = s.multiline;
    options.password = s.password;
    options.autoSize = s.autoSize != TextAutoSize::None;
    if (options.autoSize)
        options.autoSizeAnchor = s.autoSize == TextAutoSize::Left    ? -1
                                 : s.autoSize == TextAutoSize::Right ? 1
                                                                     : 0;
    options.baseStyle = base;
    options.allLines = true;
    options.embeddedFonts = s.embedFonts;
    for (std::size_t i = 0; i < field.images().size(); ++i) {
        const TextImage& image = field.images()[i];
        const auto [width, height] = field.imageSize(i);
        options.floats.push_back({static_cast<qsizetype>(image.position), width, height,
                                  image.right, image.hspace, image.vspace});
    }
    options.findFont = [&](const TextStyle& st) -> const EmbeddedFont* {
        if (fieldFont && st.face.compare(fieldFont->name(), Qt::CaseInsensitive) == 0 &&
            st.bold == fieldFont->bold() && st.italic == fieldFont->italic())
            return fieldFont;
        if (const EmbeddedFont* f = fonts.fontNamed(st.face, st.bold, st.italic);
            f && f->hasOutlines())
            return f;
        return fieldFont && st.face.compare(fieldFont->name(), Qt::CaseInsensitive) == 0 ? fieldFont
                                                                                         : nullptr;
    };

    EditTextDisplay display;
    display.layout = layoutEditText(textFieldContent(field), options);
    const bool fontMissing = fontId && !fieldFont && field.definitionUsesOutlines();
    display.complete =
        field.length() == 0 || (!fontMissing && (options.embeddedFonts || deviceFontsAvailable()));
    display.frame.border = s.border;
    display.frame.background = s.background;
    display.frame.borderColor = 0xff000000u | (s.borderColor & 0xffffff);
    display.frame.backgroundColor = 0xff000000u | (s.backgroundColor & 0xffffff);
    return display;
}

TextFieldMetrics metricsOf(const EditTextLayout& layout) {
    TextFieldMetrics m;
    m.lines.reserve(layout.lines.size());
    for (const TextLine& l : layout.lines) {
        TextLineMetrics line;
        line.begin = static_cast<std::size_t>(l.start);
        line.end = static_cast<std::size_t>(std::max(l.start, l.end));
        line.top = l.top;
        line.ascent = l.ascent;
        line.height = l.ascent + l.descent;
        line.width = l.width;
        line.caretX = l.caretX;
        line.caretX.resize(line.end - line.begin + 1, l.caretX.empty() ? l.left : l.caretX.back());
        m.lines.push_back(std::move(line));
    }
    // A line's height includes the leading below it, but the last line's.
    for (std::size_t i = 0; i + 1 < m.lines.size(); ++i)
        m.lines[i].height = std::max(m.lines[i].height, m.lines[i + 1].top - m.lines[i].top);
    m.textWidth = layout.textWidth;
    m.textHeight = layout.textHeight;
    const QRectF& b = layout.bounds;
    auto twips = [](double v) {
        return static_cast<std::int32_t>(std::clamp(std::round(v), -2e9, 2e9));
    };
    m.bounds = Rect{twips(b.left()), twips(b.right()), twips(b.top()), twips(b.bottom())};
    for (const QRectF& f : layout.floats)
        m.images.push_back(
            Rect{twips(f.left()), twips(f.right()), twips(f.top()), twips(f.bottom())});
    return m;
}

void paintTextField(QPainter& painter, const EditTextDisplay& display, const TextField& field,
                    const PaintContext& context) {
    const EditTextLayout& layout = display.layout;
    const QRectF& bounds = layout.bounds;
    if (bounds.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, antialiased(context.quality));
    ColorMap map;
    if (!context.colorTransform.isIdentity())
        map = [&](QRgb c) { return context.colorTransform.applyStraight(c); };
    EditTextLayout frameOnly;
    frameOnly.bounds = bounds;
    paintEditText(painter, frameOnly, display.frame, map);
    painter.setClipRect(bounds, Qt::IntersectClip);

    const std::size_t first = static_cast<std::size_t>(std::max(0, field.scroll() - 1));
    const double dy = first < layout.lines.size() && !layout.lines.empty()
                          ? layout.lines[first].top - layout.lines.front().top
                          : 0;
    painter.translate(-field.hscroll(), -dy);
    const double viewTop = bounds.top() + dy, viewBottom = bounds.bottom() + dy;
    const std::size_t selBegin = field.selectionBegin(), selEnd = field.selectionEnd();
    const bool showSelection = field.focused() && selBegin < selEnd;
    for (const TextLine& line : layout.lines) {
        const double bottom = line.baseline + line.descent;
        if (bottom < viewTop || line.top > viewBottom) continue;
        for (const TextPiece& piece : line.pieces) paintTextPiece(painter, piece, map);
        if (showSelection && !line.caretX.empty()) {
            const auto a =
                std::clamp<qsizetype>(static_cast<qsizetype>(selBegin), line.start, line.end);
            const auto z =
                std::clamp<qsizetype>(static_cast<qsizetype>(selEnd), line.start, line.end);
            const auto at = [&](qsizetype p) {
                const auto i = static_cast<std::size_t>(p - line.start);
                return i < line.caretX.size() ? line.caretX[i] : line.caretX.back();
            };
            if (a < z) {
                // Selected text shows inverted, as the classic player drew it.
                painter.save();
                painter.setCompositionMode(QPainter::CompositionMode_Difference);
                painter.fillRect(QRectF(at(a), line.top, at(z) - at(a), bottom - line.top),
                                 Qt::white);
                painter.restore();
            }
        }
    }
    if (field.caretShown()) {
        const TextFieldMetrics m = metricsOf(layout);
        if (!m.lines.empty()) {
            const std::size_t caret = field.caret();
            std::size_t li = 0;
            while (li + 1 < m.lines.size() && caret > m.lines[li].end) ++li;
            if (li + 1 < m.lines.size() && caret == m.lines[li].end &&
                m.lines[li + 1].begin == caret && caret != field.length())
                ++li;
            const TextLineMetrics& line = m.lines[li];
            const std::size_t i = std::clamp(caret, line.begin, line.end) - line.begin;
            const double x = line.caretX[std::min(i, line.caretX.size() - 1)];
            const QRgb color =
                0xff000000u | (field.formatAt(caret == 0 ? 0 : caret - 1).color & 0xffffff);
            painter.setPen(QPen(QColor::fromRgba(map ? map(color) : color), 0));
            painter.drawLine(QPointF(x, line.top),
                             QPointF(x, line.top + line.ascent + (line.height - line.ascent)));
        }
    }
    painter.restore();
}

namespace {

class LayoutMeasurer : public TextMeasurer {
  public:
    explicit LayoutMeasurer(std::shared_ptr<const Movie> movie) : movie_(std::move(movie)) {}

    TextFieldMetrics measure(const DisplayObject& instance, const TextField& field) override {
        // Without a GUI application device fonts cannot be measured; sizes are estimated.
        if (!field.settings().embedFonts && !deviceFontsAvailable())
            return estimateTextMetrics(field);
        return metricsOf(prepareTextField(field, fontsFor(instance)).layout);
    }

  private:
    struct Loaded {
        std::weak_ptr<const Movie> movie;
        std::unique_ptr<FontLibrary> fonts;
    };

    FontLibrary& fontsFor(const DisplayObject& instance) {
        for (const DisplayObject* p = instance.parent(); p; p = p->parent()) {
            const MovieClip* clip = p->clip();
            if (!clip || !clip->holdsLoadedMovie()) continue;
            Loaded& slot = loaded_[clip->movieSerial()];
            if (slot.movie.lock() != clip->sharedMovie() || !slot.fonts) {
                slot.movie = clip->sharedMovie();
                slot.fonts = std::make_unique<FontLibrary>(clip->movie().dictionary);
            }
            return *slot.fonts;
        }
        return mainFonts_;
    }

    std::shared_ptr<const Movie> movie_;
    FontLibrary mainFonts_{movie_->dictionary};
    std::map<std::uint64_t, Loaded> loaded_;
};

}  // namespace

std::shared_ptr<TextMeasurer> makeTextMeasurer(std::shared_ptr<const Movie> movie) {
    return std::make_shared<LayoutMeasurer>(std::move(movie));
}

}  // namespace swf::render
