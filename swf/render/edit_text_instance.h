#pragma once

// A text field as it stands now: its live text and formats (swf/player/text_field.h) laid
// out in the field's fonts, drawn scrolled, with the selection and the caret of editing. The
// same layout gives the player its line metrics (textMeasurer), so what scripts measure is
// what is drawn.

#include <memory>

#include "swf/player/text_field.h"
#include "swf/render/edit_text_field.h"

namespace swf::render {

// The field's text as styled paragraphs, each knowing where it starts in the text.
StyledText textFieldContent(const TextField& field);
EditTextDisplay prepareTextField(const TextField& field, FontLibrary& fonts);
TextFieldMetrics metricsOf(const EditTextLayout& layout);

// Draws with the painter's current transform mapping the field's twips to the device.
void paintTextField(QPainter& painter, const EditTextDisplay& display, const TextField& field,
                    const PaintContext& context);

// Measures fields as the renderer lays them out, in the fonts of the movie each belongs to.
std::shared_ptr<TextMeasurer> makeTextMeasurer(std::shared_ptr<const Movie> movie);

}  // namespace swf::render
