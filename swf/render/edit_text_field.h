#pragma once

// An edit text field as it first shows: its initial text (read as HTML when the field says so)
// in the field's font, colour and paragraph settings, laid out once, with its border and
// background. Fields that use outlines draw embedded fonts; the others use system fonts.

#include "swf/format/definitions.h"
#include "swf/render/edit_text_layout.h"
#include "swf/render/font_library.h"
#include "swf/render/paint_context.h"
#include "swf/render/text_painter.h"

namespace swf::render {

// The face fields without a font use.
inline constexpr const char* kDefaultFieldFace = "Times New Roman";

struct EditTextDisplay {
    EditTextLayout layout;
    EditTextFrame frame;
    // False when some of the text cannot show: its font is missing, or system fonts are
    // needed without a GUI application.
    bool complete = true;
};

// The styled text of a field's initial text, and the options to lay it out with.
StyledText editTextContent(const EditTextDefinition& field, const TextStyle& base);
EditTextDisplay prepareEditText(const EditTextDefinition& field, FontLibrary& fonts);
// A field's alignment as the paragraph layout names it.
TextAlign textAlignOf(swf::TextAlign align);

// Draws with the painter's current transform mapping the field's twips to the device.
void paintEditTextDisplay(QPainter& painter, const EditTextDisplay& field,
                          const PaintContext& context);

}  // namespace swf::render
