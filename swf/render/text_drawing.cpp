#include "swf/render/text_drawing.h"

namespace swf::render {

// Until text drawing arrives, text is left out and reported as such.
struct TextDrawing::Cache {};

TextDrawing::TextDrawing(const Movie& movie) : movie_(movie) {}
TextDrawing::~TextDrawing() = default;

bool TextDrawing::drawStaticText(QPainter&, const TextDefinition&, const PaintContext&) {
    return false;
}

bool TextDrawing::drawEditText(QPainter&, const EditTextDefinition&, const DisplayObject&,
                               const PaintContext&) {
    return false;
}

}  // namespace swf::render
