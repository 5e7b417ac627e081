#include "swf/render/edit_text_field.h"

#include "swf/render/font_device.h"
#include "swf/render/html_text_parser.h"

namespace swf::render {
namespace {

ParagraphFormat formatOf(const EditTextDefinition& field) {
    ParagraphFormat f;
    if (!field.hasLayout) return f;
    f.align = textAlignOf(field.align);
    f.leftMargin = field.leftMargin;
    f.rightMargin = field.rightMargin;
    f.indent = field.indent;
    f.leading = field.leading;
    return f;
}

}  // namespace

TextAlign textAlignOf(swf::TextAlign a) {
    switch (a) {
        case swf::TextAlign::Right:
            return TextAlign::Right;
        case swf::TextAlign::Center:
            return TextAlign::Center;
        case swf::TextAlign::Justify:
            return TextAlign::Justify;
        default:
            return TextAlign::Left;
    }
}

StyledText editTextContent(const EditTextDefinition& field, const TextStyle& base) {
    QString text = field.initialText ? QString::fromStdString(*field.initialText) : QString();
    ParagraphFormat format = formatOf(field);
    return field.html ? parseHtmlText(text, base, format) : plainStyledText(text, base, format);
}

EditTextDisplay prepareEditText(const EditTextDefinition& field, FontLibrary& fonts) {
    const EmbeddedFont* fieldFont = field.fontId ? fonts.font(*field.fontId) : nullptr;
    TextStyle base;
    base.face = fieldFont ? fieldFont->name() : QString::fromLatin1(kDefaultFieldFace);
    base.bold = fieldFont && fieldFont->bold();
    base.italic = fieldFont && fieldFont->italic();
    base.size = field.fontHeight ? *field.fontHeight : 240;
    if (field.color)
        base.color = qRgba(field.color->r, field.color->g, field.color->b, field.color->a);

    EditTextLayoutOptions options;
    options.bounds =
        QRectF(field.bounds.xMin, field.bounds.yMin, field.bounds.width(), field.bounds.height());
    options.wordWrap = field.wordWrap;
    options.multiline = field.multiline;
    options.password = field.password;
    options.autoSize = field.autoSize;
    options.baseStyle = base;
    // Outlines need a font that has them; a field naming none shows in system fonts instead.
    options.embeddedFonts = field.useOutlines && fieldFont && fieldFont->hasOutlines();
    options.findFont = [&](const TextStyle& s) -> const EmbeddedFont* {
        bool sameFace = s.face.compare(base.face, Qt::CaseInsensitive) == 0;
        if (sameFace && s.bold == base.bold && s.italic == base.italic) return fieldFont;
        if (const EmbeddedFont* f = fonts.fontNamed(s.face, s.bold, s.italic);
            f && f->hasOutlines())
            return f;
        return sameFace ? fieldFont : nullptr;
    };

    EditTextDisplay display;
    StyledText content = editTextContent(field, base);
    display.layout = layoutEditText(content, options);
    bool hasText = false;
    for (const auto& p : content) hasText = hasText || !p.spans.empty();
    bool fontMissing = field.fontId && !fieldFont;
    display.complete =
        !hasText || (!fontMissing && (options.embeddedFonts || deviceFontsAvailable()));
    display.frame.border = field.border;
    display.frame.background = field.border;
    return display;
}

void paintEditTextDisplay(QPainter& painter, const EditTextDisplay& field,
                          const PaintContext& context) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, antialiased(context.quality));
    ColorMap map;
    if (!context.colorTransform.isIdentity())
        map = [&](QRgb c) { return context.colorTransform.applyStraight(c); };
    paintEditText(painter, field.layout, field.frame, map);
    painter.restore();
}

}  // namespace swf::render
