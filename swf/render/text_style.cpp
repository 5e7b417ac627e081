#include "swf/render/text_style.h"

namespace swf::render {

QString TextParagraph::plainText() const {
    QString out;
    for (const auto& span : spans) out += span.text;
    return out;
}

StyledText plainStyledText(const QString& text, const TextStyle& style,
                           const ParagraphFormat& format) {
    StyledText out;
    QString line;
    auto flush = [&] {
        TextParagraph p{format, {}};
        if (!line.isEmpty()) p.spans.push_back({line, style});
        out.push_back(std::move(p));
        line.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            flush();
        } else {
            line += c;
        }
    }
    flush();
    return out;
}

}  // namespace swf::render
