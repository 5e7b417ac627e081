#include "swf/render/text_drawing.h"

#include <map>

#include "swf/format/movie.h"
#include "swf/render/edit_text_field.h"
#include "swf/render/font_device.h"
#include "swf/render/font_library.h"
#include "swf/render/text_static.h"

namespace swf::render {

// Fonts with their glyph outlines, and every text made ready once, by definition.
struct TextDrawing::Cache {
    explicit Cache(const Movie& movie) : fonts(movie.dictionary) {}

    FontLibrary fonts;
    std::map<const TextDefinition*, StaticText> staticTexts;
    std::map<const EditTextDefinition*, EditTextDisplay> fields;
};

TextDrawing::TextDrawing(const Movie& movie)
    : movie_(movie), cache_(std::make_unique<Cache>(movie)) {}
TextDrawing::~TextDrawing() = default;

bool TextDrawing::drawStaticText(QPainter& painter, const TextDefinition& text,
                                 const PaintContext& context) {
    auto it = cache_->staticTexts.find(&text);
    if (it == cache_->staticTexts.end())
        it = cache_->staticTexts.emplace(&text, prepareStaticText(text, cache_->fonts)).first;
    paintStaticText(painter, it->second, context);
    return it->second.missingFonts == 0 && it->second.undrawnGlyphs == 0;
}

bool TextDrawing::drawEditText(QPainter& painter, const EditTextDefinition& field,
                               const DisplayObject&, const PaintContext& context) {
    // Fields show their initial text; what scripts and typing change comes with them.
    auto it = cache_->fields.find(&field);
    if (it == cache_->fields.end())
        it = cache_->fields.emplace(&field, prepareEditText(field, cache_->fonts)).first;
    paintEditTextDisplay(painter, it->second, context);
    return it->second.complete;
}

}  // namespace swf::render
