#pragma once

// Reads the small HTML subset that edit text fields carry (p, br, b, i, u, font, li, a,
// textformat, entities) into styled paragraphs. Broken markup never fails: unknown tags are
// skipped, stray closing tags ignored, unterminated tags read as text, and nesting is bounded.

#include "swf/render/text_style.h"

namespace swf::render {

struct HtmlParseLimits {
    int maxDepth = 32;          // open tags kept; deeper ones are read but not nested
    int maxParagraphs = 10000;  // later line breaks are read as spaces
};

StyledText parseHtmlText(const QString& html, const TextStyle& baseStyle,
                         const ParagraphFormat& baseFormat, const HtmlParseLimits& limits = {});

// Decodes one entity body (between '&' and ';'): amp, lt, gt, quot, apos, nbsp, #N and #xH.
// Returns an empty string when the entity is unknown or names no valid character.
QString decodeHtmlEntity(QStringView body);

}  // namespace swf::render
