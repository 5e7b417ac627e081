// Line metrics without a font engine: every character half an em wide, lines 1.15 em high,
// broken at spaces when the field wraps. Enough for scripts that ask a field's size where no
// renderer measures (a player without a host).

#include <algorithm>

#include "swf/player/text_field.h"

namespace swf {

namespace {

double advanceOf(const TextFormat& f) {
    return std::max(0.0, f.size) * 0.5 + f.letterSpacing;
}

}  // namespace

TextFieldMetrics estimateTextMetrics(const TextField& field) {
    TextFieldMetrics m;
    const std::u16string& text = field.text();
    const Rect& set = field.setBounds();
    const TextFieldSettings& s = field.settings();
    const double left = set.xMin + kTextFieldGutter;
    const double right = set.xMax - kTextFieldGutter;
    double top = set.yMin + kTextFieldGutter;
    std::size_t begin = 0;
    while (m.lines.size() < 100000) {
        const TextFormat& pf = field.formatAt(begin);
        const double lineLeft = left + pf.leftMargin + pf.blockIndent;
        TextLineMetrics line;
        line.begin = begin;
        line.top = top;
        line.caretX.push_back(lineLeft);
        double x = lineLeft, height = std::max(0.0, pf.size) * 1.15;
        std::size_t i = begin, lastSpace = std::u16string::npos;
        while (i < text.size() && !(text[i] == u'\r' && s.multiline)) {
            const TextFormat& f = field.formatAt(i);
            const double w = text[i] == u'\r' ? 0 : advanceOf(f);
            if (s.wordWrap && x + w > right - pf.rightMargin && i > begin) {
                if (lastSpace != std::u16string::npos) {
                    i = lastSpace + 1;
                    line.caretX.resize(i - begin + 1);
                }
                break;
            }
            if (text[i] == u' ') lastSpace = i;
            height = std::max(height, std::max(0.0, f.size) * 1.15);
            x += w;
            line.caretX.push_back(x);
            ++i;
        }
        line.end = i;
        line.width = line.caretX.back() - lineLeft;
        line.height = height + pf.leading;
        line.ascent = height * 0.8;
        m.textWidth = std::max(m.textWidth, line.caretX.back() - left);
        top += line.height;
        m.lines.push_back(std::move(line));
        if (i >= text.size()) break;
        begin = text[i] == u'\r' ? i + 1 : i;
        if (begin >= text.size() && text[i] == u'\r') {
            // A final paragraph break starts an empty last line.
            TextLineMetrics empty;
            empty.begin = empty.end = begin;
            empty.top = top;
            empty.height = std::max(0.0, field.formatAt(begin).size) * 1.15;
            empty.caretX = {left};
            top += empty.height;
            m.lines.push_back(std::move(empty));
            break;
        }
    }
    m.textHeight = top - (set.yMin + kTextFieldGutter);
    // Images stand at the field's margins from the line their tag is on; the text is not
    // moved aside for them here.
    for (std::size_t i = 0; i < field.images().size(); ++i) {
        const TextImage& image = field.images()[i];
        const auto [w, h] = field.imageSize(i);
        double y = set.yMin + kTextFieldGutter;
        for (const TextLineMetrics& line : m.lines)
            if (line.begin <= image.position) y = line.top;
        const double x = image.right ? right - image.hspace - w : left + image.hspace;
        auto t = [](double v) { return static_cast<std::int32_t>(std::clamp(v, -2e9, 2e9)); };
        m.images.push_back(Rect{t(x), t(x + w), t(y + image.vspace), t(y + image.vspace + h)});
    }
    m.bounds = set;
    if (s.autoSize != TextAutoSize::None) {
        m.bounds.yMax = set.yMin + static_cast<std::int32_t>(m.textHeight + 2 * kTextFieldGutter);
        if (!s.wordWrap) {
            const auto width = static_cast<std::int32_t>(m.textWidth + 2 * kTextFieldGutter);
            if (s.autoSize == TextAutoSize::Right)
                m.bounds.xMin = set.xMax - width;
            else if (s.autoSize == TextAutoSize::Center)
                m.bounds.xMin = set.xMin + (set.width() - width) / 2;
            m.bounds.xMax = m.bounds.xMin + width;
        }
    }
    return m;
}

}  // namespace swf
