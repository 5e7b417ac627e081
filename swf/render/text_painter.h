#pragma once

// Draws laid-out text with QPainter: glyph outlines of embedded fonts from their cached paths,
// device fonts through Qt, underlines, and the frame (background, border) and clip of an edit
// text field. Coordinates are twips; the painter's transform maps them to the device.

#include <QPainter>
#include <functional>

#include "swf/render/edit_text_layout.h"

namespace swf::render {

// Maps a colour through the colour transform in effect (identity when empty).
using ColorMap = std::function<QRgb(QRgb)>;

void paintTextPiece(QPainter& painter, const TextPiece& piece, const ColorMap& map = {});

// The filled area of a piece's glyphs (and underline), in the coordinates it is drawn in; for
// text that masks what lies above it.
QPainterPath textPieceOutline(const TextPiece& piece);

struct EditTextFrame {
    bool border = false;
    bool background = false;
    QRgb borderColor = 0xff000000;
    QRgb backgroundColor = 0xffffffff;
};

// Draws a field's frame and its lines, clipped to its bounds.
void paintEditText(QPainter& painter, const EditTextLayout& layout, const EditTextFrame& frame,
                   const ColorMap& map = {});

}  // namespace swf::render
