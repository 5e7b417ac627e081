/*
 * Turns HTML text into styled paragraphs in one pass. parseHtmlText() walks the string and cuts it
 * into text, comments, declarations and tags; readTag() decides whether a '<' starts a tag, and
 * HtmlReader takes the text and tags in order. The reader keeps a stack of open tags, each frame
 * holding the complete style and format in effect inside it, so closing a tag restores the outer
 * look by dropping frames. Text collects in the current paragraph, which moves to the output at a
 * break; finish() gives up the result and must come last.
 */
#include "swf/render/html_text_parser.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "swf/player/html_entities.h"

namespace swf::render {
namespace {

constexpr double kTwipsPerPixel = 20.0;
constexpr double kMaxFontPixels = 2000.0;
constexpr double kMaxMarginPixels = 5000.0;
constexpr std::size_t kMaxAttributes = 32;  // a tag's later attributes are read but dropped

struct Tag {
    QString name;  // lower case
    bool closing = false;
    bool selfClosing = false;
    std::vector<std::pair<QString, QString>> attributes;  // names lower case, values decoded

    // When a name is repeated the first one wins, as the search runs in source order.
    std::optional<QString> attribute(const char* key) const {
        for (const auto& [k, v] : attributes)
            if (k == QLatin1String(key)) return v;
        return std::nullopt;
    }
};

QString decodeEntities(QStringView text) {
    return QString::fromStdU16String(decodeHtmlEntities(
        std::u16string_view(text.utf16(), static_cast<std::size_t>(text.size()))));
}

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u':';
}

// Where the last of each quote stands, so that a quote left open is known without a search to
// the end each time.
struct LastQuotes {
    qsizetype doubled, single;

    explicit LastQuotes(const QString& html)
        : doubled(html.lastIndexOf(u'"')), single(html.lastIndexOf(u'\'')) {}

    // A quote that last occurs before `after` cannot close a value starting there. With no such
    // quote at all the stored index is -1, which fails the test as well.
    bool closes(QChar quote, qsizetype after) const {
        return (quote == u'"' ? doubled : single) >= after;
    }
};

// Reads a tag starting at html[pos] == '<'. Returns the index just past '>' or -1 when the text
// at pos is not a tag (then '<' is taken literally). A '<' outside quotes ends the try, so each
// stretch of text is tried as a tag a bounded number of times however many '<' it holds.
qsizetype readTag(const QString& html, qsizetype pos, Tag& tag, const LastQuotes& quotes) {
    qsizetype i = pos + 1;
    const qsizetype n = html.size();
    if (i < n && html[i] == u'/') {
        tag.closing = true;
        ++i;
    }
    qsizetype nameStart = i;
    while (i < n && isNameChar(html[i])) ++i;
    // A name must follow '<' or '</' directly, so the '<' in "a < b" stays text.
    if (i == nameStart) return -1;
    tag.name = html.mid(nameStart, i - nameStart).toLower();
    while (i < n) {
        QChar c = html[i];
        if (c == u'>') return i + 1;
        if (c == u'<') return -1;  // a new tag begins before this one ended
        // A slash between attributes marks the tag self-closing; one inside an unquoted value
        // belongs to the value, so href=a/b is read whole.
        if (c == u'/') {
            tag.selfClosing = true;
            ++i;
            continue;
        }
        // Stepping over other characters, spaces included, keeps the loop moving: the key scan
        // below would not advance on them.
        if (!isNameChar(c)) {
            ++i;
            continue;
        }
        qsizetype keyStart = i;
        while (i < n && isNameChar(html[i])) ++i;
        QString key = html.mid(keyStart, i - keyStart).toLower();
        while (i < n && html[i].isSpace()) ++i;
        QString value;
        if (i < n && html[i] == u'=') {
            ++i;
            while (i < n && html[i].isSpace()) ++i;
            if (i < n && (html[i] == u'"' || html[i] == u'\'')) {
                QChar quote = html[i++];
                if (!quotes.closes(quote, i)) return -1;
                qsizetype end = html.indexOf(quote, i);
                if (end < 0) return -1;
                value = decodeEntities(QStringView(html).mid(i, end - i));
                i = end + 1;
            } else {
                qsizetype valueStart = i;
                while (i < n && !html[i].isSpace() && html[i] != u'>' && html[i] != u'<') ++i;
                value = decodeEntities(QStringView(html).mid(valueStart, i - valueStart));
            }
        }
        if (tag.attributes.size() < kMaxAttributes)
            tag.attributes.emplace_back(std::move(key), std::move(value));
    }
    return -1;
}

// Missing, non-numeric and non-finite values all give nullopt, so callers leave the inherited
// setting alone.
std::optional<double> pixelsAttribute(const Tag& tag, const char* key, double maxPixels) {
    auto v = tag.attribute(key);
    if (!v) return std::nullopt;
    bool ok = false;
    double px = v->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(px)) return std::nullopt;
    // The limit applies in pixels, before the change to twips: with a limit of 5000, "12.5" gives
    // 250 and "9000" gives 100000.
    return std::clamp(px, -maxPixels, maxPixels) * kTwipsPerPixel;
}

std::optional<QRgb> colorAttribute(const Tag& tag) {
    auto v = tag.attribute("color");
    if (!v) return std::nullopt;
    QString s = v->trimmed();
    if (s.startsWith(u'#'))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        s.remove(0, 2);
    // Up to six digits are read as one number, so a shorter value fills the low end: "ff" gives
    // 0x0000ff, blue.
    if (s.isEmpty() || s.size() > 6) return std::nullopt;
    bool ok = false;
    uint rgb = s.toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    return 0xff000000u | rgb;
}

void applyFontTag(const Tag& tag, TextStyle& style) {
    if (auto face = tag.attribute("face"); face && !face->trimmed().isEmpty()) {
        // A list of faces names the first as the wanted one.
        style.face = face->section(u',', 0, 0).trimmed();
    }
    if (auto size = tag.attribute("size")) {
        QString s = size->trimmed();
        if (s.endsWith(QLatin1String("px"), Qt::CaseInsensitive) ||
            s.endsWith(QLatin1String("pt"), Qt::CaseInsensitive))
            s.chop(2);
        // A sign makes the size relative to the inherited one: with 240 twips (12 pixels) in
        // effect, "+2" gives 240 + 40 = 280, while "2" gives 40.
        bool relative = s.startsWith(u'+') || s.startsWith(u'-');
        bool ok = false;
        double px = s.toDouble(&ok);
        if (ok && std::isfinite(px)) {
            double twips = relative ? style.size + px * kTwipsPerPixel : px * kTwipsPerPixel;
            style.size = std::clamp(twips, 0.0, kMaxFontPixels * kTwipsPerPixel);
        }
    }
    if (auto color = colorAttribute(tag)) style.color = *color;
    if (auto spacing = pixelsAttribute(tag, "letterspacing", kMaxMarginPixels))
        style.letterSpacing = *spacing;
    // Any value other than "1" turns kerning off; without the attribute the inherited setting
    // stays.
    if (auto kerning = tag.attribute("kerning")) style.kerning = kerning->trimmed() == u"1";
}

void applyParagraphTag(const Tag& tag, ParagraphFormat& format) {
    if (auto align = tag.attribute("align")) {
        QString a = align->trimmed().toLower();
        if (a == QLatin1String("left"))
            format.align = TextAlign::Left;
        else if (a == QLatin1String("right"))
            format.align = TextAlign::Right;
        else if (a == QLatin1String("center"))
            format.align = TextAlign::Center;
        else if (a == QLatin1String("justify"))
            format.align = TextAlign::Justify;
    }
}

void applyTextFormatTag(const Tag& tag, ParagraphFormat& format) {
    // Margins and the block indent are floored at zero, while indent and leading may be negative.
    auto positive = [](double v) { return std::max(0.0, v); };
    if (auto v = pixelsAttribute(tag, "leftmargin", kMaxMarginPixels))
        format.leftMargin = positive(*v);
    if (auto v = pixelsAttribute(tag, "rightmargin", kMaxMarginPixels))
        format.rightMargin = positive(*v);
    if (auto v = pixelsAttribute(tag, "blockindent", kMaxMarginPixels))
        format.blockIndent = positive(*v);
    if (auto v = pixelsAttribute(tag, "indent", kMaxMarginPixels)) format.indent = *v;
    if (auto v = pixelsAttribute(tag, "leading", kMaxMarginPixels)) format.leading = *v;
}

class HtmlReader {
  public:
    HtmlReader(const TextStyle& style, const ParagraphFormat& format, const HtmlParseLimits& limits)
        : limits_(limits) {
        // The bottom frame holds the base look. close() stops above it, so stack_.back() is valid
        // at any time.
        stack_.push_back({QString(), style, format});
        current_.format = format;
    }

    void text(QStringView chars) {
        QString run;
        for (qsizetype i = 0; i < chars.size(); ++i) {
            QChar c = chars[i];
            if (c == u'\r' || c == u'\n') {
                // CR LF is one break, so its LF is skipped.
                if (c == u'\r' && i + 1 < chars.size() && chars[i + 1] == u'\n') ++i;
                append(run);
                run.clear();
                lineBreak();
            } else {
                run += c;
            }
        }
        append(run);
    }

    void tag(const Tag& tag) {
        const QString& name = tag.name;
        // Handled before the closing test, so "</br>" breaks the line too.
        if (name == QLatin1String("br") || name == QLatin1String("sbr")) {
            lineBreak();
            return;
        }
        bool isBlock = name == QLatin1String("p") || name == QLatin1String("li");
        if (tag.closing) {
            // The frame must go first, so that the paragraph endParagraph() starts takes the
            // format outside the closed block.
            close(name);
            if (isBlock) endParagraph();
            return;
        }
        // An opening block ends the current paragraph only if that holds text, so "</p><p>" gives
        // one break rather than two.
        if (isBlock && !current_.spans.empty()) endParagraph();
        Frame frame = stack_.back();
        frame.name = name;
        if (name == QLatin1String("b"))
            frame.style.bold = true;
        else if (name == QLatin1String("i"))
            frame.style.italic = true;
        else if (name == QLatin1String("u"))
            frame.style.underline = true;
        else if (name == QLatin1String("font"))
            applyFontTag(tag, frame.style);
        else if (name == QLatin1String("a"))
            frame.style.url = tag.attribute("href").value_or(QString());
        else if (name == QLatin1String("p"))
            applyParagraphTag(tag, frame.format);
        else if (name == QLatin1String("li"))
            frame.format.bullet = true;
        else if (name == QLatin1String("textformat"))
            applyTextFormatTag(tag, frame.format);
        else if (name != QLatin1String("span"))
            return;  // img and unknown tags draw nothing
        // A self-closing tag has no content to style and pushes no frame, though a block one has
        // already ended the paragraph above.
        if (tag.selfClosing) return;
        // The base frame counts in size(), so with the default limit of 32 the 33rd nested tag is
        // the first not pushed.
        if (static_cast<int>(stack_.size()) > limits_.maxDepth) return;
        stack_.push_back(std::move(frame));
        // A paragraph's format follows the tags opened before its first text; a format tag met
        // after that takes effect from the next paragraph.
        if (current_.spans.empty()) current_.format = stack_.back().format;
    }

    StyledText finish() {
        // An empty last paragraph is dropped, so "<p>a</p>" gives one paragraph, but empty input
        // still yields a single empty one.
        if (!current_.spans.empty() || out_.empty()) out_.push_back(std::move(current_));
        return std::move(out_);
    }

  private:
    struct Frame {
        QString name;
        TextStyle style;
        ParagraphFormat format;
    };

    void append(const QString& chars) {
        if (chars.isEmpty()) return;
        const TextStyle& style = stack_.back().style;
        // Runs of equal style are joined, so a tag that changes nothing does not split a span.
        if (!current_.spans.empty() && current_.spans.back().style == style)
            current_.spans.back().text += chars;
        else
            current_.spans.push_back({chars, style});
    }

    // A closing tag ends the innermost open tag of its name and every tag opened inside it;
    // a closing tag with no open match is ignored.
    void close(const QString& name) {
        for (std::size_t i = stack_.size(); i-- > 1;) {
            if (stack_[i].name == name) {
                stack_.resize(i);
                return;
            }
        }
    }

    void lineBreak() { endParagraph(); }

    void endParagraph() {
        // Leaves room for the paragraph finish() may add. With a limit of 3, two are pushed here
        // and the third keeps taking text, its breaks turned into spaces.
        if (static_cast<int>(out_.size()) + 1 >= limits_.maxParagraphs) {
            append(QStringLiteral(" "));
            return;
        }
        out_.push_back(std::move(current_));
        current_ = TextParagraph{stack_.back().format, {}};
    }

    HtmlParseLimits limits_;
    std::vector<Frame> stack_;
    TextParagraph current_;
    StyledText out_;
};

}  // namespace

StyledText parseHtmlText(const QString& html, const TextStyle& baseStyle,
                         const ParagraphFormat& baseFormat, const HtmlParseLimits& limits) {
    HtmlReader reader(baseStyle, baseFormat, limits);
    const LastQuotes quotes(html);
    qsizetype textStart = 0;
    qsizetype i = 0;
    const qsizetype n = html.size();
    // Entities are decoded only after the tags have been cut out, so a '<' written as an entity
    // cannot start one.
    auto flushText = [&](qsizetype end) {
        if (end > textStart)
            reader.text(decodeEntities(QStringView(html).mid(textStart, end - textStart)));
    };
    while (i < n) {
        if (html[i] != u'<') {
            ++i;
            continue;
        }
        if (html.mid(i, 4) == QLatin1String("<!--")) {
            flushText(i);
            qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
            // A comment that is never closed swallows the rest of the text.
            i = end < 0 ? n : end + 3;
            textStart = i;
            continue;
        }
        if (i + 1 < n && (html[i + 1] == u'!' || html[i + 1] == u'?')) {  // doctype, processing
            qsizetype end = html.indexOf(u'>', i);
            // Without a '>' this falls through to readTag(), which refuses '!' and '?' as the
            // start of a name, so the '<' stays text.
            if (end > 0) {
                flushText(i);
                i = textStart = end + 1;
                continue;
            }
        }
        // A fresh Tag for each try, since readTag() may leave it half filled when it returns -1.
        Tag tag;
        qsizetype end = readTag(html, i, tag, quotes);
        if (end < 0) {
            ++i;  // not a tag: keep '<' as text
            continue;
        }
        // Earlier text must reach the reader before the tag does, while the stack still holds the
        // style that covers it.
        flushText(i);
        reader.tag(tag);
        i = textStart = end;
    }
    flushText(n);
    return reader.finish();
}

}  // namespace swf::render
