#pragma once

// Reads the small HTML subset that edit text fields carry (p, br, b, i, u, font, li, a,
// textformat, entities, in text and attribute values: html_entities.h) into styled paragraphs.
// Broken markup never fails: unknown tags are skipped, stray closing tags ignored, unterminated
// tags read as text, and nesting is bounded.

#include "swf/render/text_style.h"

namespace swf::render {

struct HtmlParseLimits {
    int maxDepth = 32;          // open tags kept; deeper ones are read but not nested
    int maxParagraphs = 10000;  // later line breaks are read as spaces
};

StyledText parseHtmlText(const QString& html, const TextStyle& baseStyle,
                         const ParagraphFormat& baseFormat, const HtmlParseLimits& limits = {});

}  // namespace swf::render
