#pragma once

// The embedding levels of a paragraph's characters by the Unicode bidirectional algorithm, in
// the short form text fields need: the paragraph's direction from its first strong character,
// weak types resolved (numbers, separators, marks), neutrals between runs of one direction
// taking it, and the visual order of a line's runs from their levels. Explicit embeddings and
// isolates are read as neutrals.

#include <QString>
#include <cstdint>
#include <vector>

namespace swf::render {

struct BidiLevels {
    std::uint8_t base = 0;             // 0 left to right, 1 right to left
    std::vector<std::uint8_t> levels;  // one per UTF-16 code unit
    bool mixed = false;                // some level is not 0
};

BidiLevels bidiLevels(const QString& text);

// The visual order of runs given their levels in logical order (rule L2): indexes into
// `levels`, left to right.
std::vector<std::size_t> visualOrder(const std::vector<std::uint8_t>& levels);

}  // namespace swf::render
