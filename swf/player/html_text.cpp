/*
 * Reads text field HTML into UTF-16 text with format runs and images, and writes such text back as
 * HTML. Reader::read splits the input in one pass into tags, comments, entities and plain
 * stretches. Its handle keeps a stack of open tags whose top holds the current format, and text
 * and emit add characters in that format, joining equal neighbours into runs. A '\r' separates
 * paragraphs in the text. The writer goes through paragraphs, the runs in each and the images in
 * each run. Lengths are twips in memory and pixels in the HTML, 20 to 1.
 */
#include "swf/player/html_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "swf/player/html_entities.h"

namespace swf {

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

// A no-break space is not in this set, so &nbsp; survives when white space is condensed.
bool isSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

constexpr std::size_t kMaxAttributes = 32;  // a tag's later attributes are read but dropped

struct Tag {
    std::string name;  // lower case, without '/'
    bool closing = false;
    bool selfClosing = false;
    // Names lower case, values with their entities decoded.
    std::vector<std::pair<std::string, std::string>> attributes;

    // The first attribute of that name wins when a tag repeats it. The name must be given in lower
    // case, as the keys are stored.
    const std::string* attribute(std::string_view n) const {
        for (const auto& [k, v] : attributes)
            if (k == n) return &v;
        return nullptr;
    }
};

// Where the last of each quote stands, so that a quote left open is known without a search to
// the end each time.
struct LastQuotes {
    std::size_t doubled, single;

    explicit LastQuotes(std::string_view html)
        : doubled(html.rfind('"')), single(html.rfind('\'')) {}

    // `after` is the position behind the opening quote, so the opening quote itself never counts
    // as the closing one.
    bool closes(char quote, std::size_t after) const {
        const std::size_t last = quote == '"' ? doubled : single;
        return last != std::string_view::npos && last >= after;
    }
};

// Reads the tag starting at html[at] == '<'; returns where it ends, or npos when it does not.
// A '<' outside quotes ends the try, so each stretch of text is tried as a tag a bounded
// number of times however many '<' it holds.
std::size_t readTag(std::string_view html, std::size_t at, Tag& tag, const LastQuotes& quotes) {
    std::size_t i = at + 1;
    const std::size_t n = html.size();
    if (i < n && html[i] == '/') {
        tag.closing = true;
        ++i;
    }
    const std::size_t nameStart = i;
    while (i < n && (std::isalnum(static_cast<unsigned char>(html[i])) || html[i] == '_')) ++i;
    // A '<' with no name behind it, as in "a < b", is not a tag; the caller then keeps it as text.
    if (i == nameStart) return std::string_view::npos;
    tag.name = lowered(html.substr(nameStart, i - nameStart));
    while (i < n) {
        while (i < n && std::isspace(static_cast<unsigned char>(html[i]))) ++i;
        if (i >= n) return std::string_view::npos;
        if (html[i] == '>') return i + 1;
        if (html[i] == '<') return std::string_view::npos;
        // A '/' between attributes marks the tag as self-closing wherever it stands, not just
        // before the '>'.
        if (html[i] == '/') {
            tag.selfClosing = true;
            ++i;
            continue;
        }
        const std::size_t keyStart = i;
        while (i < n && html[i] != '=' && html[i] != '>' && html[i] != '/' && html[i] != '<' &&
               !std::isspace(static_cast<unsigned char>(html[i])))
            ++i;
        std::string key = lowered(html.substr(keyStart, i - keyStart));
        while (i < n && std::isspace(static_cast<unsigned char>(html[i]))) ++i;
        std::string value;
        // An attribute without '=' is kept with an empty value. Space is allowed on both sides of
        // the '='.
        if (i < n && html[i] == '=') {
            ++i;
            while (i < n && std::isspace(static_cast<unsigned char>(html[i]))) ++i;
            if (i < n && (html[i] == '"' || html[i] == '\'')) {
                const char quote = html[i++];
                if (!quotes.closes(quote, i)) return std::string_view::npos;
                const std::size_t end = html.find(quote, i);
                if (end == std::string_view::npos) return std::string_view::npos;
                // Decoded only after the closing quote has been found, so a &quot; inside the
                // value does not end it.
                value = decodeHtmlEntities(html.substr(i, end - i));
                i = end + 1;
            } else {
                // An unquoted value runs to white space or an angle bracket. A '/' belongs to it,
                // which lets a plain URL through whole.
                const std::size_t vs = i;
                while (i < n && html[i] != '>' && html[i] != '<' &&
                       !std::isspace(static_cast<unsigned char>(html[i])))
                    ++i;
                value = decodeHtmlEntities(html.substr(vs, i - vs));
            }
        }
        // A stray '=' gives an empty key. Its value is still read, so that the position moves on,
        // and then dropped.
        if (!key.empty() && tag.attributes.size() < kMaxAttributes)
            tag.attributes.emplace_back(std::move(key), std::move(value));
    }
    return std::string_view::npos;
}

// Reads the number at the start and ignores what follows, so "12px" gives 12. The '+' is taken off
// by hand because from_chars does not accept one. Text without a number, a value out of range and
// an infinity all give none.
std::optional<double> number(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// from_chars takes no "0x" in base 16, so either prefix is removed first. Only the low 24 bits are
// kept: "#80FF0000" gives 0xFF0000. More than 32 bits gives none.
std::optional<std::uint32_t> colorOf(std::string_view s) {
    if (!s.empty() && s.front() == '#')
        s.remove_prefix(1);
    else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        s.remove_prefix(2);
    std::uint32_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    if (r.ec != std::errc()) return std::nullopt;
    return v & 0xffffff;
}

std::optional<TextAlign> alignOf(std::string_view s) {
    const std::string a = lowered(s);
    if (a == "left") return TextAlign::Left;
    if (a == "right") return TextAlign::Right;
    if (a == "center") return TextAlign::Center;
    if (a == "justify") return TextAlign::Justify;
    return std::nullopt;
}

void appendUtf8(std::u16string& out, std::string_view utf8) {
    out += utf8ToUtf16(utf8);
}

// Holds the state of one reading. read moves the result out, so a Reader serves for a single call,
// and the options must outlive it because only a reference is kept.
class Reader {
  public:
    Reader(const TextFormat& base, const HtmlReadOptions& options) : options_(options) {
        // The bottom entry is the base format under an empty name. Closing tags never remove it,
        // so format() has a top to return.
        stack_.push_back({"", base});
    }

    HtmlText read(std::string_view html) {
        const LastQuotes quotes(html);
        std::size_t i = 0;
        while (i < html.size() && out_.text.size() < options_.maxText) {
            const char c = html[i];
            if (c == '<') {
                // A fresh Tag for each try, since readTag may have filled part of it before giving
                // up.
                Tag tag;
                const std::size_t end = readTag(html, i, tag, quotes);
                if (end != std::string_view::npos) {
                    handle(tag);
                    i = end;
                    continue;
                }
                // Tested after readTag, which refuses "<!" for want of a name. A comment that is
                // never closed swallows the rest of the input.
                if (html.substr(i, 4) == "<!--") {
                    const std::size_t close = html.find("-->", i + 4);
                    i = close == std::string_view::npos ? html.size() : close + 3;
                    continue;
                }
            } else if (c == '&') {
                // Searched only so far: many a lone '&' must not each scan to the end.
                const std::size_t semi = html.substr(0, i + kMaxHtmlEntity + 1).find(';', i + 1);
                if (semi != std::string_view::npos) {
                    const std::u16string e = htmlEntity(html.substr(i + 1, semi - i - 1));
                    if (!e.empty()) {
                        // The decoded character goes straight to the text and is not scanned
                        // again, so "&lt;b&gt;" shows as "<b>" and opens no tag.
                        text(e);
                        i = semi + 1;
                        continue;
                    }
                }
            }
            // Plain text up to the next markup.
            std::size_t next = i + 1;
            while (next < html.size() && html[next] != '<' && html[next] != '&') ++next;
            std::u16string chunk;
            appendUtf8(chunk, html.substr(i, next - i));
            text(chunk);
            i = next;
        }
        if (!out_.runs.empty()) out_.runs.back().end = out_.text.size();
        return std::move(out_);
    }

  private:
    struct Open {
        std::string name;
        TextFormat format;
    };

    const TextFormat& format() const { return stack_.back().format; }

    // Adds one character and keeps the runs covering the text. Equal neighbouring formats share a
    // run. Once maxRuns is reached, the last run grows over whatever follows, so the text is kept
    // but later format changes are lost. The length is checked here too, because one chunk can
    // pass maxText by itself.
    void emit(char16_t c, const TextFormat& f) {
        if (out_.text.size() >= options_.maxText) return;
        out_.text.push_back(c);
        if (!out_.runs.empty() &&
            (out_.runs.back().format == f || out_.runs.size() >= options_.maxRuns)) {
            out_.runs.back().end = out_.text.size();
        } else {
            out_.runs.push_back({out_.text.size(), f});
        }
    }

    void breakParagraph() {
        // The break carries the format of the paragraph it ends.
        emit(u'\r', paragraphFormat_ ? *paragraphFormat_ : format());
        paragraphFormat_.reset();
        // Counts as a space, so white space at the start of the next paragraph is dropped when
        // condensing.
        lastWasSpace_ = true;
    }

    void text(std::u16string_view chunk) {
        // A waiting break is made only now that something follows it. So "<p>a</p><p>b</p>" gives
        // "a\rb", with one break for the closing and opening tags together and none after the last
        // paragraph.
        if (pendingBreak_) {
            pendingBreak_ = false;
            breakParagraph();
        }
        for (const char16_t c : chunk) {
            // Comes before the line break test below: when condensing, a newline is only a space
            // and does not end the paragraph.
            if (options_.condenseWhite && isSpace(c)) {
                if (lastWasSpace_) continue;
                lastWasSpace_ = true;
                emit(u' ', format());
                continue;
            }
            lastWasSpace_ = false;
            if (c == u'\n' || c == u'\r') {
                breakParagraph();
                continue;
            }
            // The first character sets the paragraph's format. In "<p align='right'>x</p>y" the
            // break is made when y arrives, with the <p> already closed, and still comes out
            // right-aligned.
            if (!paragraphFormat_) paragraphFormat_ = format();
            emit(c, format());
        }
    }

    void image(const Tag& tag) {
        const std::string* src = tag.attribute("src");
        if (!src || src->empty() || out_.images.size() >= options_.maxImages) return;
        TextImage img;
        img.position = out_.text.size();
        img.src = *src;
        if (const std::string* id = tag.attribute("id")) img.id = *id;
        auto twips = [&](const char* name, double& into) {
            // Pixels are clamped to 0 to 2880 and then made twips, so "100" gives 2000. A missing
            // or unreadable value leaves the field as it was.
            if (const std::string* v = tag.attribute(name))
                if (auto d = number(*v)) into = std::clamp(*d, 0.0, 2880.0) * 20;
        };
        twips("width", img.width);
        twips("height", img.height);
        twips("hspace", img.hspace);
        twips("vspace", img.vspace);
        if (const std::string* a = tag.attribute("align")) img.right = lowered(*a) == "right";
        out_.images.push_back(std::move(img));
    }

    // The tag's own style goes on first and the class style after it, so the class has the last
    // word where both set the same thing. Class names are looked up in lower case with a leading
    // dot.
    void applyStyle(TextFormat& f, const Tag& tag) {
        if (!options_.styles) return;
        if (auto c = options_.styles(tag.name)) c->applyTo(f);
        if (const std::string* cls = tag.attribute("class"))
            if (auto c = options_.styles("." + lowered(*cls))) c->applyTo(f);
    }

    void handle(const Tag& tag) {
        const std::string& n = tag.name;
        if (tag.closing) {
            // Looks for the innermost open tag of that name and closes it with everything opened
            // inside it: in "<b><i>x</b>y" the y is neither bold nor italic. A closing tag that
            // matches nothing is ignored.
            for (std::size_t k = stack_.size(); k-- > 1;) {
                if (stack_[k].name != n) continue;
                stack_.resize(k);
                if (n == "p" || n == "li") pendingBreak_ = true;
                break;
            }
            return;
        }
        if (n == "br") {
            // A break still owed by the paragraph before is made first, then the tag's own:
            // "<p>a</p><br>b" gives "a\r\rb".
            if (pendingBreak_) {
                pendingBreak_ = false;
                breakParagraph();
            }
            breakParagraph();
            return;
        }
        if (n == "img") {
            image(tag);
            return;
        }
        const bool known = n == "p" || n == "b" || n == "i" || n == "u" || n == "font" ||
                           n == "a" || n == "li" || n == "span" || n == "textformat";
        // With a style lookup present, an unknown tag goes on the stack even if no style answers
        // for it, so that its closing tag finds it.
        if (!known) {
            // Tags a style sheet names still style their text.
            if (!options_.styles || tag.selfClosing) return;
        }
        // Done before the depth check, so paragraphs nested too deep still start on their own
        // line.
        if (n == "p" || n == "li") {
            // A new paragraph starts on a line of its own.
            if (!out_.text.empty() && out_.text.back() != u'\r') pendingBreak_ = true;
        }
        if (static_cast<int>(stack_.size()) >= options_.maxDepth && !tag.selfClosing) return;
        TextFormat f = format();
        if (n == "b") f.bold = true;
        if (n == "i") f.italic = true;
        if (n == "u") f.underline = true;
        if (n == "li") f.bullet = true;
        if (n == "p")
            if (const std::string* a = tag.attribute("align"))
                if (auto al = alignOf(*a)) f.align = *al;
        if (n == "a") {
            if (const std::string* h = tag.attribute("href")) f.url = *h;
            if (const std::string* t = tag.attribute("target")) f.target = *t;
        }
        if (n == "font") {
            if (const std::string* face = tag.attribute("face")) f.font = *face;
            if (const std::string* size = tag.attribute("size")) {
                if (auto v = number(*size)) {
                    // A sign makes the size relative to the surrounding one. At 240 twips, "+2"
                    // gives 12 + 2 = 14 pixels, or 280 twips; "-2" gives 200, as number keeps the
                    // minus.
                    const bool relative =
                        !size->empty() && (size->front() == '+' || size->front() == '-');
                    const double px = relative ? f.size / 20 + *v : *v;
                    f.size = std::clamp(px, 0.0, 10000.0) * 20;
                }
            }
            if (const std::string* color = tag.attribute("color"))
                if (auto v = colorOf(*color)) f.color = *v;
            if (const std::string* ls = tag.attribute("letterspacing"))
                if (auto v = number(*ls)) f.letterSpacing = std::clamp(*v, -1000.0, 1000.0) * 20;
            if (const std::string* k = tag.attribute("kerning"))
                if (auto v = number(*k)) f.kerning = *v != 0;
        }
        if (n == "textformat") {
            auto twips = [&](const char* name, double& into) {
                if (const std::string* v = tag.attribute(name))
                    if (auto d = number(*v)) into = std::clamp(*d, -100000.0, 100000.0) * 20;
            };
            twips("leftmargin", f.leftMargin);
            twips("rightmargin", f.rightMargin);
            twips("indent", f.indent);
            twips("blockindent", f.blockIndent);
            twips("leading", f.leading);
            if (const std::string* t = tag.attribute("tabstops")) {
                // The list replaces the inherited stops instead of adding to them. "50,100" gives
                // 1000 and 2000 twips, and entries that are not numbers are skipped.
                f.tabStops.clear();
                std::string_view rest = *t;
                while (!rest.empty() && f.tabStops.size() < kMaxTabStops) {
                    const std::size_t comma = rest.find(',');
                    if (auto d = number(rest.substr(0, comma))) f.tabStops.push_back(*d * 20);
                    if (comma == std::string_view::npos) break;
                    rest.remove_prefix(comma + 1);
                }
            }
        }
        // Styles come after the attributes, so a style overrides what the tag itself says.
        applyStyle(f, tag);
        // A self-closing tag has no content to format, so its format is dropped here. A "<p/>"
        // leaves just its paragraph break.
        if (tag.selfClosing) return;
        // Tags nested deeper than the limit are read but change nothing.
        if (static_cast<int>(stack_.size()) < options_.maxDepth)
            stack_.push_back({n, std::move(f)});
    }

    const HtmlReadOptions& options_;
    std::vector<Open> stack_;
    HtmlText out_;
    std::optional<TextFormat> paragraphFormat_;
    bool pendingBreak_ = false;
    bool lastWasSpace_ = true;
};

const char* alignName(TextAlign a) {
    switch (a) {
        case TextAlign::Right:
            return "RIGHT";
        case TextAlign::Center:
            return "CENTER";
        case TextAlign::Justify:
            return "JUSTIFY";
        default:
            return "LEFT";
    }
}

// Whole numbers are printed in full, since %g would turn 1000000 into "1e+06". Others get the six
// significant digits of %g, such as "12.5".
std::string numberText(double v) {
    char buf[32];
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Works on UTF-8 bytes: the escaped characters are ASCII and cannot occur inside a longer
// sequence. The single quote needs no escape because the attributes written here use double
// quotes.
void escapeInto(std::string& out, std::string_view s) {
    for (const char c : s) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out.push_back(c);
        }
    }
}

}  // namespace

HtmlText readHtmlText(std::string_view html, const TextFormat& base,
                      const HtmlReadOptions& options) {
    return Reader(base, options).read(html);
}

namespace {

void writeImage(std::string& out, const TextImage& image) {
    out += "<IMG SRC=\"";
    escapeInto(out, image.src);
    out += "\" WIDTH=\"" + numberText(image.width / 20) + "\" HEIGHT=\"" +
           numberText(image.height / 20) + "\" ALIGN=\"" + (image.right ? "right" : "left") +
           "\" HSPACE=\"" + numberText(image.hspace / 20) + "\" VSPACE=\"" +
           numberText(image.vspace / 20) + "\"";
    if (!image.id.empty()) {
        out += " ID=\"";
        escapeInto(out, image.id);
        out += "\"";
    }
    out += ">";
}

}  // namespace

std::string writeHtmlText(std::u16string_view text, const std::vector<TextField::Run>& runs,
                          const std::vector<TextImage>& images) {
    std::string out;
    // The images by where they stand (past the end: at the end), in the order of their tags.
    std::vector<std::pair<std::size_t, const TextImage*>> placed;
    placed.reserve(images.size());
    for (const TextImage& image : images)
        placed.emplace_back(std::min(image.position, text.size()), &image);
    // Stable, so images standing at the same position keep their order. The writing loop takes
    // them from front to back and relies on this sorting.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t nextImage = 0;
    std::size_t at = 0, run = 0;
    const TextFormat fallback;
    // Finds the run holding position i by moving `run` forward only, so it must be called with
    // positions that never go back. Past the last run its format goes on; with no runs at all a
    // default format is used.
    auto formatAt = [&](std::size_t i) -> const TextFormat& {
        while (run < runs.size() && runs[run].end <= i) ++run;
        return run < runs.size() ? runs[run].format
                                 : (runs.empty() ? fallback : runs.back().format);
    };
    // Runs at least once, so empty text still gives one empty paragraph. The closing test is <=,
    // so a text ending in '\r' gets the empty paragraph behind that break as well.
    do {
        std::size_t end = text.find(u'\r', at);
        if (end == std::u16string_view::npos) end = text.size();
        // The paragraph's settings come from its first character. In an empty paragraph that is
        // the '\r' itself, which is why the reader gives breaks the format of the paragraph they
        // end.
        const TextFormat& p = formatAt(at);
        const bool block = p.leftMargin != 0 || p.rightMargin != 0 || p.indent != 0 ||
                           p.blockIndent != 0 || p.leading != 0 || !p.tabStops.empty();
        if (block) {
            out += "<TEXTFORMAT";
            if (p.leftMargin != 0) out += " LEFTMARGIN=\"" + numberText(p.leftMargin / 20) + "\"";
            if (p.rightMargin != 0)
                out += " RIGHTMARGIN=\"" + numberText(p.rightMargin / 20) + "\"";
            if (p.indent != 0) out += " INDENT=\"" + numberText(p.indent / 20) + "\"";
            if (p.blockIndent != 0)
                out += " BLOCKINDENT=\"" + numberText(p.blockIndent / 20) + "\"";
            if (p.leading != 0) out += " LEADING=\"" + numberText(p.leading / 20) + "\"";
            if (!p.tabStops.empty()) {
                out += " TABSTOPS=\"";
                for (std::size_t k = 0; k < p.tabStops.size(); ++k)
                    out += (k ? "," : "") + numberText(p.tabStops[k] / 20);
                out += "\"";
            }
            out += ">";
        }
        out += p.bullet ? "<LI>" : std::string("<P ALIGN=\"") + alignName(p.align) + "\">";
        std::size_t i = at;
        // One <FONT> stretch for each run in the paragraph, cut at the paragraph's end. An empty
        // paragraph also passes once, which keeps its font and any image standing there.
        do {
            const TextFormat& f = formatAt(i);
            // formatAt has just moved `run` to one that ends behind i, so each pass advances until
            // the end is reached.
            std::size_t stop = run < runs.size() ? std::min(runs[run].end, end) : end;
            stop = std::max(stop, i);
            out += "<FONT FACE=\"";
            escapeInto(out, f.font);
            char color[8];
            std::snprintf(color, sizeof color, "%06X", f.color & 0xffffff);
            out += "\" SIZE=\"" + numberText(f.size / 20) + "\" COLOR=\"#" + color +
                   "\" LETTERSPACING=\"" + numberText(f.letterSpacing / 20) + "\" KERNING=\"" +
                   (f.kerning ? "1" : "0") + "\">";
            if (!f.url.empty()) {
                out += "<A HREF=\"";
                escapeInto(out, f.url);
                out += "\" TARGET=\"";
                escapeInto(out, f.target);
                out += "\">";
            }
            if (f.bold) out += "<B>";
            if (f.italic) out += "<I>";
            if (f.underline) out += "<U>";
            // The images standing in this stretch, and at the paragraph's end in its last one.
            std::size_t from = i;
            // An image on the border of two runs waits for the second one. At the paragraph's end
            // there is no later stretch, so the last one takes it. For "abc" with an image at 1,
            // "a" is written, then the image, then "bc".
            while (nextImage < placed.size() &&
                   (placed[nextImage].first < stop ||
                    (placed[nextImage].first == stop && stop == end))) {
                const std::size_t stands = std::max(placed[nextImage].first, from);
                escapeInto(out, utf16ToUtf8(text.substr(from, stands - from)));
                writeImage(out, *placed[nextImage].second);
                from = stands;
                ++nextImage;
            }
            escapeInto(out, utf16ToUtf8(text.substr(from, stop - from)));
            if (f.underline) out += "</U>";
            if (f.italic) out += "</I>";
            if (f.bold) out += "</B>";
            if (!f.url.empty()) out += "</A>";
            out += "</FONT>";
            i = stop;
        } while (i < end);
        out += p.bullet ? "</LI>" : "</P>";
        if (block) out += "</TEXTFORMAT>";
        // Steps over the '\r', which the paragraph tags stand for in the HTML.
        at = end + 1;
    } while (at <= text.size());
    return out;
}

}  // namespace swf
