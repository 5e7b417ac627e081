#pragma once

// Static text (DefineText 1 and 2) made ready to draw: its records turned into runs of glyphs
// at their pen positions, in the fonts, heights and colours the records set, under the text's
// matrix. Built once per text character.

#include <QTransform>
#include <vector>

#include "swf/format/definitions.h"
#include "swf/render/edit_text_layout.h"
#include "swf/render/font_library.h"
#include "swf/render/paint_context.h"

namespace swf::render {

struct StaticText {
    QTransform matrix;  // text coordinates (twips) to the character's
    std::vector<TextPiece> pieces;
    int missingFonts = 0;   // records naming a font the movie does not define
    int undrawnGlyphs = 0;  // glyphs of system fonts, left out without a GUI application
};

StaticText prepareStaticText(const TextDefinition& text, FontLibrary& fonts);

// Draws with the painter's current transform mapping the character's twips to the device.
void paintStaticText(QPainter& painter, const StaticText& text, const PaintContext& context);

}  // namespace swf::render
