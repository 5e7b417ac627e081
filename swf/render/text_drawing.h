#pragma once

// The renderer's door to text: it hands every static text (DefineText) and edit text
// (DefineEditText) instance to this class, which draws it with the painter's transform mapping
// the character's twips to the device. A renderer owns one TextDrawing for its movie.

#include <QPainter>
#include <QPainterPath>
#include <memory>

#include "swf/format/definitions.h"
#include "swf/render/paint_context.h"

namespace swf {
struct Movie;
class DisplayObject;
}  // namespace swf

namespace swf::render {

class TextDrawing {
  public:
    explicit TextDrawing(const Movie& movie);
    ~TextDrawing();
    TextDrawing(const TextDrawing&) = delete;
    TextDrawing& operator=(const TextDrawing&) = delete;

    // Each returns false when it drew nothing it should have; the renderer counts a warning.
    bool drawStaticText(QPainter& painter, const TextDefinition& text, const PaintContext& context);
    bool drawEditText(QPainter& painter, const EditTextDefinition& field,
                      const DisplayObject& instance, const PaintContext& context);

    // The area a text's glyphs cover, in the character's twips, for a text used as a mask.
    // Built once per definition.
    const QPainterPath& staticTextOutline(const TextDefinition& text);
    const QPainterPath& editTextOutline(const EditTextDefinition& field,
                                        const DisplayObject& instance);

  private:
    const Movie& movie_;
    // Whatever the text code keeps between frames (glyph paths, laid-out fields).
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

}  // namespace swf::render
