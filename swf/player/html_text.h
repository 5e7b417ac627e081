#pragma once

// The HTML of text fields, as the classic player reads and writes it: p (align, class), br,
// b, i, u, font (face, size, color, letterSpacing, kerning), a (href, target), li, span
// (class), textformat (leftMargin, rightMargin, indent, blockIndent, leading, tabStops), img
// (src, id, width, height, align, hspace, vspace: it takes no place in the text, and is written
// back as an IMG where it stood) and the entities. Broken markup never fails: unknown tags are
// skipped, stray closing tags ignored, an unterminated tag reads as text, nesting and output are
// bounded.

#include <string>
#include <string_view>
#include <vector>

#include "swf/player/text_field.h"

namespace swf {

struct HtmlText {
    std::u16string text;
    std::vector<TextField::Run> runs;
    std::vector<TextImage> images;
};

struct HtmlReadOptions {
    bool condenseWhite = false;  // runs of white space read as one space, line ends as none
    TextField::StyleLookup styles;
    std::size_t maxText = kMaxFieldText;
    std::size_t maxRuns = kMaxFormatRuns;
    std::size_t maxImages = kMaxFieldImages;
    int maxDepth = 32;
};

HtmlText readHtmlText(std::string_view html, const TextFormat& base,
                      const HtmlReadOptions& options = {});
// The text with its formats as htmlText reads: a P per paragraph, a FONT per run, and an IMG
// for each image where its tag stood, inside the markup of the run there (width and height as
// given: the caller puts in the size each shows at).
std::string writeHtmlText(std::u16string_view text, const std::vector<TextField::Run>& runs,
                          const std::vector<TextImage>& images = {});

}  // namespace swf
