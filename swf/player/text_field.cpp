#include "swf/player/text_field.h"

#include <cmath>
#include <tuple>

#include "swf/player/display_list.h"
#include "swf/player/html_text.h"
#include "swf/player/instance_bounds.h"
#include "swf/player/movie_clip.h"
#include "swf/player/player_context.h"

namespace swf {

namespace {

std::u16string normalizedBreaks(std::u16string_view text, std::size_t room) {
    std::u16string out;
    out.reserve(std::min(text.size(), room));
    for (std::size_t i = 0; i < text.size() && out.size() < room; ++i) {
        const char16_t c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        out.push_back(c == u'\n' ? u'\r' : c);
    }
    return out;
}

}  // namespace

TextField::TextField(DisplayObject& owner, const EditTextDefinition& d, std::string fontName,
                     int swfVersion)
    : owner_(owner), bounds_(d.bounds), swfVersion_(swfVersion) {
    settings_.html = d.html;
    settings_.multiline = d.multiline;
    settings_.wordWrap = d.wordWrap;
    settings_.password = d.password;
    settings_.input = !d.readOnly;
    settings_.selectable = !d.noSelect;
    settings_.border = d.border;
    settings_.background = d.border;
    settings_.embedFonts = d.useOutlines;
    settings_.autoSize = d.autoSize ? TextAutoSize::Left : TextAutoSize::None;
    settings_.maxChars = d.maxLength.value_or(0);
    settings_.variable = d.variableName;
    definitionFont_ = d.fontId;
    useOutlines_ = d.useOutlines;
    if (!fontName.empty()) newFormat_.font = std::move(fontName);
    if (d.fontHeight) newFormat_.size = *d.fontHeight;
    if (d.color)
        newFormat_.color = (std::uint32_t(d.color->r) << 16) | (d.color->g << 8) | d.color->b;
    if (d.hasLayout) {
        newFormat_.align = d.align;
        newFormat_.leftMargin = d.leftMargin;
        newFormat_.rightMargin = d.rightMargin;
        newFormat_.indent = d.indent;
        newFormat_.leading = d.leading;
    }
    if (d.initialText) {
        if (d.html)
            setHtmlText(*d.initialText);
        else
            setText(utf8ToUtf16(*d.initialText));
    }
    version_ = 1;
}

void TextField::changed() {
    ++version_;
    owner_.changed();
}

TextFieldSettings& TextField::editSettings() {
    changed();
    return settings_;
}

void TextField::clampState() {
    caret_ = std::min(caret_, text_.size());
    anchor_ = std::min(anchor_, text_.size());
}

void TextField::setText(std::u16string_view text) {
    std::u16string normalized = normalizedBreaks(text, kMaxFieldText);
    std::vector<Run> runs;
    if (!normalized.empty()) runs.push_back({normalized.size(), newFormat_});
    // Movies set the same text every frame; that is no change to draw.
    if (normalized == text_ && runs == runs_) return;
    text_ = std::move(normalized);
    runs_ = std::move(runs);
    caret_ = anchor_ = text_.size();
    clampState();
    changed();
    setImages({});
}

void TextField::setHtmlText(std::string_view html) {
    HtmlReadOptions options;
    options.condenseWhite = settings_.condenseWhite;
    options.styles = styleSheet_;
    HtmlText read = readHtmlText(html, newFormat_, options);
    std::swap(text_, read.text);
    std::swap(runs_, read.runs);
    mergeRuns();
    if (text_ == read.text && runs_ == read.runs && images_ == read.images) return;
    caret_ = anchor_ = text_.size();
    changed();
    setImages(std::move(read.images));
}

void TextField::copyFrom(const TextField& other) {
    if (&other == this) return;
    text_ = other.text_;
    runs_ = other.runs_;
    newFormat_ = other.newFormat_;
    settings_ = other.settings_;
    bounds_ = other.bounds_;
    styleSheet_ = other.styleSheet_;
    scroll_ = 1;
    hscroll_ = 0;
    caret_ = anchor_ = text_.size();
    undo_.reset();
    changed();
    setImages(other.images_);
}

void TextField::setImages(std::vector<TextImage> images) {
    if (images == images_) {
        placeImages();  // the text around them changed
        return;
    }
    images_ = std::move(images);
    changed();
    if (imagesShown_) showImages();
}

void TextField::showImages() {
    imagesShown_ = true;
    DisplayObject* parent = owner_.parent();
    if (MovieClip* holder = parent ? parent->clip() : nullptr) holder->makeFieldImages(owner_);
    measureImages();
    ++version_;  // the images' own sizes take part in the layout
    placeImages();
    if (owner_.context_ && !images_.empty()) owner_.context_->measureImagesAfterScripts(owner_);
}

void TextField::imageContentChanged() {
    if (!imagesShown_) return;
    refreshImageSizes();
    if (owner_.context_) owner_.context_->measureImagesAfterScripts(owner_);
}

void TextField::refreshImageSizes() {
    if (!imagesShown_ || !measureImages()) return;
    changed();
    placeImages();
}

namespace {

const DisplayObject* imageClip(const DisplayObject& field, std::size_t index) {
    const DisplayList* holders = field.children();
    return holders ? holders->at(kScriptDepthOffset + static_cast<int>(index)) : nullptr;
}

}  // namespace

bool TextField::measureImages() {
    std::vector<std::optional<std::pair<double, double>>> sizes(images_.size());
    for (std::size_t i = 0; i < images_.size(); ++i) {
        // What the image's clip shows: a symbol, a loaded picture or movie; nothing yet while
        // a load is on its way.
        const DisplayObject* holder = imageClip(owner_, i);
        if (auto box = holder ? instanceBounds(*holder) : std::nullopt)
            if (box->width() > 0 && box->height() > 0) sizes[i] = {box->width(), box->height()};
    }
    if (sizes == imageOwnSizes_) return false;
    imageOwnSizes_ = std::move(sizes);
    return true;
}

std::pair<double, double> TextField::imageSize(std::size_t index) const {
    if (index >= images_.size()) return {0, 0};
    const TextImage& image = images_[index];
    std::pair<double, double> size{image.width, image.height};
    if (index < imageOwnSizes_.size() && imageOwnSizes_[index]) {
        const std::pair<double, double>& own = *imageOwnSizes_[index];
        // One side given keeps the image's proportions.
        if (size.first <= 0 && size.second <= 0)
            size = own;
        else if (size.first <= 0)
            size.first = own.first * size.second / own.second;
        else if (size.second <= 0)
            size.second = own.second * size.first / own.first;
    }
    return size;
}

void TextField::placeImages() {
    if (!imagesShown_ || !owner_.clip()) return;
    const TextFieldMetrics& m = metrics();
    const std::size_t first = static_cast<std::size_t>(std::max(0, scroll_ - 1));
    const double dy = first < m.lines.size() ? m.lines[first].top - m.lines.front().top : 0;
    for (std::size_t i = 0; i < images_.size() && i < m.images.size(); ++i) {
        auto* holder = const_cast<DisplayObject*>(imageClip(owner_, i));
        if (!holder) continue;
        Matrix place = holder->matrix;
        place.translateX = static_cast<std::int32_t>(m.images[i].xMin - hscroll_);
        place.translateY = static_cast<std::int32_t>(m.images[i].yMin - dy);
        const auto& own = i < imageOwnSizes_.size() ? imageOwnSizes_[i] : std::nullopt;
        const auto [w, h] = imageSize(i);
        place.scaleX = own ? w / own->first : 1;
        place.scaleY = own ? h / own->second : 1;
        if (!(place == holder->matrix)) holder->setMatrix(place);
    }
}

std::string TextField::htmlText() const {
    std::vector<TextImage> shown = images_;
    for (std::size_t i = 0; i < shown.size(); ++i)
        std::tie(shown[i].width, shown[i].height) = imageSize(i);
    return writeHtmlText(text_, runs_, shown);
}

std::size_t TextField::runIndexAt(std::size_t index) const {
    auto it = std::upper_bound(runs_.begin(), runs_.end(), index,
                               [](std::size_t i, const Run& r) { return i < r.end; });
    return static_cast<std::size_t>(it - runs_.begin());
}

const TextFormat& TextField::formatAt(std::size_t index) const {
    if (runs_.empty()) return newFormat_;
    const std::size_t r = runIndexAt(std::min(index, text_.size() - 1));
    return runs_[std::min(r, runs_.size() - 1)].format;
}

void TextField::splitAt(std::size_t index) {
    if (index == 0 || index >= text_.size()) return;
    const std::size_t r = runIndexAt(index);
    if (r >= runs_.size()) return;
    const std::size_t start = r == 0 ? 0 : runs_[r - 1].end;
    if (start == index) return;
    Run before{index, runs_[r].format};
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(r), std::move(before));
}

void TextField::mergeRuns() {
    std::vector<Run> merged;
    merged.reserve(runs_.size());
    std::size_t start = 0;
    for (Run& r : runs_) {
        if (r.end <= start) continue;  // empty
        start = r.end;
        if (!merged.empty() &&
            (merged.back().format == r.format || merged.size() >= kMaxFormatRuns))
            merged.back().end = r.end;
        else
            merged.push_back(std::move(r));
    }
    if (!merged.empty()) merged.back().end = text_.size();
    runs_ = std::move(merged);
}

std::size_t TextField::replace(std::size_t begin, std::size_t end, std::u16string_view with) {
    begin = std::min(begin, text_.size());
    const TextFormat format = begin < text_.size() || text_.empty()
                                  ? formatAt(begin)
                                  : formatAt(begin == 0 ? 0 : begin - 1);
    return replace(begin, end, with, text_.empty() ? newFormat_ : format);
}

std::size_t TextField::replace(std::size_t begin, std::size_t end, std::u16string_view with,
                               const TextFormat& format) {
    begin = std::min(begin, text_.size());
    end = std::clamp(end, begin, text_.size());
    const std::size_t room = kMaxFieldText - std::min(kMaxFieldText, text_.size() - (end - begin));
    const std::u16string inserted = normalizedBreaks(with, room);
    // Runs: cut out [begin, end), then open a run for the new text.
    splitAt(begin);
    splitAt(end);
    std::vector<Run> out;
    out.reserve(runs_.size() + 2);
    std::size_t start = 0;
    bool placed = false;
    const std::ptrdiff_t delta =
        static_cast<std::ptrdiff_t>(inserted.size()) - static_cast<std::ptrdiff_t>(end - begin);
    auto place = [&] {
        if (!placed && !inserted.empty()) out.push_back({begin + inserted.size(), format});
        placed = true;
    };
    for (Run& r : runs_) {
        const std::size_t runStart = start;
        start = r.end;
        if (runStart >= begin && r.end <= end && end > begin) continue;  // removed
        if (runStart >= end) {
            place();
            r.end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(r.end) + delta);
        }
        out.push_back(std::move(r));
    }
    place();
    text_.replace(begin, end - begin, inserted);
    // The images keep their places in the text: those after the range move with it, those in
    // it go to its start, and text put in where an image stands comes after the image.
    for (TextImage& image : images_) {
        if (image.position <= begin) continue;
        image.position =
            image.position >= end ? image.position - (end - begin) + inserted.size() : begin;
    }
    runs_ = std::move(out);
    mergeRuns();
    clampState();
    changed();
    return begin + inserted.size();
}

TextFormatChange TextField::commonFormat(std::size_t begin, std::size_t end) const {
    begin = std::min(begin, text_.size());
    end = std::clamp(end, begin, text_.size());
    if (begin == end) return TextFormatChange::of(formatAt(begin));
    std::size_t r = runIndexAt(begin);
    TextFormatChange common = TextFormatChange::of(runs_[r].format);
    for (; r < runs_.size() && (r == 0 || runs_[r - 1].end < end); ++r)
        common.keepCommon(runs_[r].format);
    return common;
}

void TextField::applyFormat(std::size_t begin, std::size_t end, const TextFormatChange& change) {
    begin = std::min(begin, text_.size());
    end = std::clamp(end, begin, text_.size());
    if (begin == end) return;
    const std::vector<Run> before = runs_;
    TextFormatChange character = change, paragraph;
    paragraph.align = std::exchange(character.align, std::nullopt);
    paragraph.leftMargin = std::exchange(character.leftMargin, std::nullopt);
    paragraph.rightMargin = std::exchange(character.rightMargin, std::nullopt);
    paragraph.indent = std::exchange(character.indent, std::nullopt);
    paragraph.blockIndent = std::exchange(character.blockIndent, std::nullopt);
    paragraph.leading = std::exchange(character.leading, std::nullopt);
    paragraph.bullet = std::exchange(character.bullet, std::nullopt);
    paragraph.tabStops = std::exchange(character.tabStops, std::nullopt);
    auto applyRange = [&](std::size_t a, std::size_t z, const TextFormatChange& c) {
        splitAt(a);
        splitAt(z);
        std::size_t start = 0;
        for (Run& r : runs_) {
            if (start >= a && r.end <= z) c.applyTo(r.format);
            start = r.end;
        }
    };
    applyRange(begin, end, character);
    if (paragraph != TextFormatChange{}) {
        std::size_t pBegin = begin, pEnd = end;
        while (pBegin > 0 && text_[pBegin - 1] != u'\r') --pBegin;
        while (pEnd < text_.size() && text_[pEnd - 1] != u'\r') ++pEnd;
        applyRange(pBegin, pEnd, paragraph);
    }
    mergeRuns();
    if (runs_ != before) changed();
}

void TextField::setNewTextFormat(const TextFormatChange& change) {
    change.applyTo(newFormat_);
}

void TextField::setBounds(const Rect& bounds) {
    if (bounds == bounds_) return;
    bounds_ = bounds;
    changed();
    placeImages();
}

Rect TextField::bounds() const {
    return settings_.autoSize == TextAutoSize::None ? bounds_ : metrics().bounds;
}

const TextFieldMetrics& TextField::metrics() const {
    TextMeasurer* measurer = owner_.context_ ? owner_.context_->textMeasurer : nullptr;
    if (measuredVersion_ != version_ || measuredWith_ != measurer) {
        measuredWith_ = measurer;
        metrics_ = measurer ? measurer->measure(owner_, *this) : estimateTextMetrics(*this);
        measuredVersion_ = version_;
    }
    return metrics_;
}

namespace {

// The lines from `first` that fit in the field's height (at least one).
std::size_t linesShown(const TextFieldMetrics& m, std::size_t first, double height) {
    if (first >= m.lines.size()) return 0;
    const double top = m.lines[first].top;
    std::size_t n = 0;
    for (std::size_t i = first; i < m.lines.size(); ++i) {
        if (m.lines[i].top + m.lines[i].height - top > height + 1e-6 && n > 0) break;
        ++n;
    }
    return n;
}

double innerHeight(const Rect& b) {
    return std::max(0.0, double(b.height()) - 2 * kTextFieldGutter);
}

}  // namespace

int TextField::maxScroll() const {
    const TextFieldMetrics& m = metrics();
    if (m.lines.empty()) return 1;
    const double height = innerHeight(bounds());
    const double bottom = m.lines.back().top + m.lines.back().height;
    std::size_t first = m.lines.size() - 1;
    while (first > 0 && bottom - m.lines[first - 1].top <= height + 1e-6) --first;
    return static_cast<int>(first) + 1;
}

int TextField::bottomScroll() const {
    const TextFieldMetrics& m = metrics();
    const std::size_t first = static_cast<std::size_t>(scroll_ - 1);
    const std::size_t n = linesShown(m, first, innerHeight(bounds()));
    return static_cast<int>(first + std::max<std::size_t>(n, 1));
}

double TextField::maxHScroll() const {
    const Rect b = bounds();
    const double inner = std::max(0.0, double(b.width()) - 2 * kTextFieldGutter);
    return std::max(0.0, metrics().textWidth - inner);
}

bool TextField::setScroll(int line) {
    const int s = std::clamp(line, 1, maxScroll());
    if (s == scroll_) return false;
    scroll_ = s;
    changed();
    placeImages();
    return true;
}

bool TextField::setHScroll(double twips) {
    const double h = std::clamp(std::isfinite(twips) ? twips : 0.0, 0.0, maxHScroll());
    if (h == hscroll_) return false;
    hscroll_ = h;
    changed();
    placeImages();
    return true;
}

void TextField::select(std::size_t anchor, std::size_t caret) {
    anchor = std::min(anchor, text_.size());
    caret = std::min(caret, text_.size());
    if (anchor == anchor_ && caret == caret_) return;
    anchor_ = anchor;
    caret_ = caret;
    caretOn_ = true;
    changed();
}

void TextField::setFocused(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    caretOn_ = true;
    changed();
}

void TextField::setCaretOn(bool on) {
    if (on == caretOn_) return;
    caretOn_ = on;
    if (focused_) changed();
}

std::size_t TextField::lineOf(std::size_t position) const {
    const TextFieldMetrics& m = metrics();
    for (std::size_t i = 0; i < m.lines.size(); ++i) {
        const bool last = i + 1 == m.lines.size();
        if (position < m.lines[i].end ||
            (position == m.lines[i].end && (last || m.lines[i + 1].begin > position)))
            return i;
    }
    return m.lines.empty() ? 0 : m.lines.size() - 1;
}

double TextField::caretX(std::size_t position) const {
    const TextFieldMetrics& m = metrics();
    if (m.lines.empty()) return bounds().xMin + kTextFieldGutter;
    const TextLineMetrics& line = m.lines[lineOf(position)];
    const std::size_t at = std::clamp(position, line.begin, line.end) - line.begin;
    return at < line.caretX.size() ? line.caretX[at] : bounds().xMin + kTextFieldGutter;
}

bool TextField::scrollToCaret() {
    const TextFieldMetrics& m = metrics();
    bool moved = false;
    if (!m.lines.empty()) {
        const int line = static_cast<int>(lineOf(caret_)) + 1;
        const double height = innerHeight(bounds());
        int s = scroll_;
        if (line < s) s = line;
        while (s < line && s < maxScroll() &&
               static_cast<int>(linesShown(m, static_cast<std::size_t>(s - 1), height)) + s - 1 <
                   line)
            ++s;
        moved = setScroll(s);
    }
    const Rect b = bounds();
    const double inner = std::max(0.0, double(b.width()) - 2 * kTextFieldGutter);
    const double x = caretX(caret_) - (b.xMin + kTextFieldGutter);
    if (x - hscroll_ < 0)
        moved = setHScroll(x) || moved;
    else if (x - hscroll_ > inner)
        moved = setHScroll(x - inner) || moved;
    return moved;
}

std::size_t TextField::positionAt(double x, double y) const {
    const TextFieldMetrics& m = metrics();
    if (m.lines.empty()) return 0;
    const std::size_t first = static_cast<std::size_t>(scroll_ - 1);
    const double shift = first < m.lines.size() ? m.lines[first].top - m.lines.front().top : 0;
    y += shift;
    x += hscroll_;
    std::size_t line = 0;
    while (line + 1 < m.lines.size() && y >= m.lines[line + 1].top) ++line;
    const TextLineMetrics& l = m.lines[line];
    std::size_t best = 0;
    for (std::size_t i = 1; i < l.caretX.size(); ++i) {
        if (std::fabs(l.caretX[i] - x) < std::fabs(l.caretX[best] - x)) best = i;
    }
    return std::min(l.begin + best, l.end);
}

std::optional<std::size_t> TextField::characterAt(double x, double y) const {
    const TextFieldMetrics& m = metrics();
    if (m.lines.empty()) return std::nullopt;
    const std::size_t first = static_cast<std::size_t>(scroll_ - 1);
    const double shift = first < m.lines.size() ? m.lines[first].top - m.lines.front().top : 0;
    y += shift;
    x += hscroll_;
    for (const TextLineMetrics& l : m.lines) {
        if (y < l.top || y >= l.top + l.height) continue;
        for (std::size_t i = 0; i + 1 < l.caretX.size() && l.begin + i < l.end; ++i) {
            const double a = std::min(l.caretX[i], l.caretX[i + 1]);
            const double b = std::max(l.caretX[i], l.caretX[i + 1]);
            if (x >= a && x < b) return l.begin + i;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

void TextField::keepUndo() {
    undo_ = std::make_unique<Snapshot>(Snapshot{text_, runs_, caret_, anchor_});
}

bool TextField::undo() {
    if (!undo_) return false;
    Snapshot s = std::move(*undo_);
    undo_.reset();
    text_ = std::move(s.text);
    runs_ = std::move(s.runs);
    caret_ = s.caret;
    anchor_ = s.anchor;
    clampState();
    changed();
    return true;
}

void TextField::setStyleSheet(StyleLookup lookup) {
    styleSheet_ = std::move(lookup);
}

bool restrictAllows(std::u16string_view r, char16_t c) {
    if (r.empty()) return true;
    bool allowed = r.front() == u'^';  // a leading caret: everything but what follows
    bool including = !allowed;
    bool any = false;
    for (std::size_t i = including ? 0 : 1; i < r.size(); ++i) {
        char16_t a = r[i];
        if (a == u'^') {
            including = !including;
            continue;
        }
        if (a == u'\\' && i + 1 < r.size()) a = r[++i];
        char16_t z = a;
        if (i + 2 < r.size() && r[i + 1] == u'-') {
            z = r[i + 2];
            if (z == u'\\' && i + 3 < r.size()) {
                z = r[i + 3];
                ++i;
            }
            i += 2;
        }
        any = true;
        if (c >= a && c <= z) allowed = including;
    }
    return any ? allowed : true;
}

std::u16string utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        char32_t c = 0xfffd;
        const int extra = b0 < 0x80 ? 0 : b0 >= 0xf0 ? 3 : b0 >= 0xe0 ? 2 : b0 >= 0xc0 ? 1 : -1;
        if (extra == 0) {
            c = b0;
            ++i;
        } else if (extra < 0 || b0 > 0xf4 || i + static_cast<std::size_t>(extra) >= s.size()) {
            ++i;
        } else {
            char32_t v = b0 & (0x3f >> extra);
            bool ok = true;
            for (int k = 1; k <= extra; ++k) {
                const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
                if ((b & 0xc0) != 0x80) ok = false;
                v = (v << 6) | (b & 0x3f);
            }
            if (ok) {
                c = v;
                i += static_cast<std::size_t>(extra) + 1;
            } else {
                ++i;
            }
        }
        if (c >= 0x10000 && c <= 0x10ffff) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xd800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xdc00 + (c & 0x3ff)));
        } else {
            out.push_back(c > 0x10ffff ? u'\xfffd' : static_cast<char16_t>(c));
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view u) {
    std::string out;
    out.reserve(u.size());
    for (std::size_t i = 0; i < u.size(); ++i) {
        char32_t c = u[i];
        if (c >= 0xd800 && c < 0xdc00 && i + 1 < u.size() && u[i + 1] >= 0xdc00 &&
            u[i + 1] < 0xe000) {
            c = 0x10000 + ((c - 0xd800) << 10) + (u[i + 1] - 0xdc00);
            ++i;
        } else if (c >= 0xd800 && c < 0xe000) {
            c = 0xfffd;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xc0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xe0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        } else {
            out.push_back(static_cast<char>(0xf0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        }
    }
    return out;
}

}  // namespace swf
