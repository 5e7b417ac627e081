#include "swf/render/text_drawing.h"

#include <map>
#include <optional>

#include "swf/format/movie.h"
#include "swf/player/display_list.h"
#include "swf/render/edit_text_field.h"
#include "swf/render/edit_text_instance.h"
#include "swf/render/font_device.h"
#include "swf/render/font_library.h"
#include "swf/render/text_static.h"

namespace swf::render {

// Fonts with their glyph outlines, and every text made ready once, by definition.
struct TextDrawing::Cache {
    explicit Cache(const Movie& movie) : fonts(movie.dictionary) {}

    template <class Prepared>
    struct Entry {
        Prepared prepared;
        std::optional<QPainterPath> outline;
    };

    Entry<StaticText>& staticText(const TextDefinition& text) {
        auto it = staticTexts.find(&text);
        if (it == staticTexts.end())
            it = staticTexts.emplace(&text, Entry<StaticText>{prepareStaticText(text, fonts), {}})
                     .first;
        return it->second;
    }
    Entry<EditTextDisplay>& field(const EditTextDefinition& field) {
        auto it = fields.find(&field);
        if (it == fields.end())
            it = fields.emplace(&field, Entry<EditTextDisplay>{prepareEditText(field, fonts), {}})
                     .first;
        return it->second;
    }

    // A field on stage, laid out again whenever its text or settings change.
    struct Live {
        std::uint64_t version = 0;
        Entry<EditTextDisplay> entry;
    };
    // Fields kept at most; past it the cache starts over.
    static constexpr std::size_t kMaxLiveFields = 20000;

    Entry<EditTextDisplay>& live(const DisplayObject& instance, const TextField& field) {
        if (liveFields.size() >= kMaxLiveFields && !liveFields.contains(instance.id))
            liveFields.clear();
        Live& l = liveFields[instance.id];
        if (l.version != field.version()) {
            l.entry = {prepareTextField(field, fonts), {}};
            l.version = field.version();
        }
        return l.entry;
    }

    FontLibrary fonts;
    std::map<std::uint64_t, Live> liveFields;
    std::map<const TextDefinition*, Entry<StaticText>> staticTexts;
    std::map<const EditTextDefinition*, Entry<EditTextDisplay>> fields;
};

TextDrawing::TextDrawing(const Movie& movie)
    : movie_(movie), cache_(std::make_unique<Cache>(movie)) {}
TextDrawing::~TextDrawing() = default;

bool TextDrawing::drawStaticText(QPainter& painter, const TextDefinition& text,
                                 const PaintContext& context) {
    const StaticText& prepared = cache_->staticText(text).prepared;
    paintStaticText(painter, prepared, context);
    return prepared.missingFonts == 0 && prepared.undrawnGlyphs == 0;
}

bool TextDrawing::drawEditText(QPainter& painter, const EditTextDefinition& field,
                               const DisplayObject& instance, const PaintContext& context) {
    if (const TextField* live = instance.textField()) {
        const EditTextDisplay& prepared = cache_->live(instance, *live).prepared;
        paintTextField(painter, prepared, *live, context);
        return prepared.complete;
    }
    const EditTextDisplay& prepared = cache_->field(field).prepared;
    paintEditTextDisplay(painter, prepared, context);
    return prepared.complete;
}

const QPainterPath& TextDrawing::staticTextOutline(const TextDefinition& text) {
    auto& entry = cache_->staticText(text);
    if (!entry.outline) {
        QPainterPath outline;
        for (const TextPiece& piece : entry.prepared.pieces)
            outline.addPath(textPieceOutline(piece));
        entry.outline = entry.prepared.matrix.map(outline);
    }
    return *entry.outline;
}

const QPainterPath& TextDrawing::editTextOutline(const EditTextDefinition& field,
                                                 const DisplayObject& instance) {
    const TextField* live = instance.textField();
    auto& entry = live ? cache_->live(instance, *live) : cache_->field(field);
    if (!entry.outline) {
        QPainterPath outline;
        const EditTextLayout& layout = entry.prepared.layout;
        for (const TextLine& line : layout.lines)
            for (const TextPiece& piece : line.pieces) outline.addPath(textPieceOutline(piece));
        // The field clips its text to its bounds.
        QPainterPath bounds;
        bounds.addRect(layout.bounds);
        entry.outline = outline.intersected(bounds);
    }
    return *entry.outline;
}

}  // namespace swf::render
