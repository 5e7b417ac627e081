/*
 * Pairs each field of a partial format with the same field of a full one through a single
 * template, so that filling, applying and intersecting differ only in the lambda they pass.
 */
#include "swf/player/text_format.h"

namespace swf {

namespace {

// Calls f(change's field, format's field) for every field.
template <class Change, class Format, class F>
void eachField(Change& c, Format& t, F&& f) {
    // A field left out of this list would be skipped by all three operations without a compile
    // error.
    f(c.font, t.font);
    f(c.size, t.size);
    f(c.color, t.color);
    f(c.bold, t.bold);
    f(c.italic, t.italic);
    f(c.underline, t.underline);
    f(c.kerning, t.kerning);
    f(c.letterSpacing, t.letterSpacing);
    f(c.url, t.url);
    f(c.target, t.target);
    f(c.align, t.align);
    f(c.leftMargin, t.leftMargin);
    f(c.rightMargin, t.rightMargin);
    f(c.indent, t.indent);
    f(c.blockIndent, t.blockIndent);
    f(c.leading, t.leading);
    f(c.bullet, t.bullet);
    f(c.tabStops, t.tabStops);
}

}  // namespace

TextFormatChange TextFormatChange::of(const TextFormat& format) {
    TextFormatChange c;
    eachField(c, format, [](auto& field, const auto& value) { field = value; });
    return c;
}

void TextFormatChange::applyTo(TextFormat& format) const {
    eachField(*this, format, [](const auto& field, auto& value) {
        if (field) value = *field;
    });
}

void TextFormatChange::keepCommon(const TextFormat& format) {
    eachField(*this, format, [](auto& field, const auto& value) {
        // An unset field stays unset, so folding in more formats only narrows: sizes 240, 200, 240
        // end unset.
        if (field && !(*field == value)) field.reset();
    });
}

}  // namespace swf
